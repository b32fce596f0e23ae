// The importer's Kanripo reader: any bytes as a juan file's UTF-8 text
// (header lines, org headings and tables, <pb:…> markers, ¶, double-line
// notes), read into a volume and paginated.
//
//   input := control |VESK| file text
//   control byte 0: bit 0 --keep-lines; byte 1: the page length,
//           1 + byte * 40 characters.
#include "fuzz_input.h"
#include "import_pages.h"

#include "import/kanripo_format.h"
#include "import/text_decoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vesk;
    const std::vector<std::string_view> parts = fuzz::SplitParts(data, size, 2);
    const std::string_view control = parts[0];
    const bool keepLines = !control.empty() && (control[0] & 1);
    const std::uint32_t pageChars = 1 + (control.size() > 1 ? static_cast<unsigned char>(control[1]) : 24) * 40;
    // The importer hands the reader decoded, well-formed UTF-8 only.
    if (import::FirstInvalidUtf8(parts[1]) != std::string::npos)
        return 0;
    import::VolumeText volume;
    import::KanripoHeader header;
    import::Problems problems;
    import::ReadKanripoVolume(parts[1], volume, header, problems);
    fuzz::Require(import::FirstInvalidUtf8(header.title) == std::string::npos, "the title is UTF-8");
    fuzz::Require(import::FirstInvalidUtf8(header.juan) == std::string::npos, "the juan name is UTF-8");
    if (volume.hasText)
        fuzz::CheckPages(volume, pageChars, keepLines);
    return 0;
}
