// The importer's plain-text reader: any bytes decoded as a text file is
// (byte-order mark, else the encoding the control byte picks), read into a
// volume with note brackets and a page-break pattern, and paginated.
//
//   input := control |VESK| file bytes
//   control byte 0: bits 0-1 the encoding (UTF-8, gbk, big5, shift_jis);
//           bit 2 a page-break pattern ("^第.+頁$"); bit 3 --keep-lines;
//           bit 4 the note brackets "（）〔〕" (else "()");
//           byte 1: the page length, 1 + byte * 40 characters.
#include "fuzz_input.h"
#include "import_pages.h"

#include "import/text_decoding.h"
#include "import/text_format.h"

namespace {

using namespace vesk;
using namespace vesk::fuzz;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string_view> parts = SplitParts(data, size, 2);
    const std::string_view control = parts[0];
    const unsigned char flags = control.empty() ? 0 : static_cast<unsigned char>(control[0]);
    const std::uint32_t pageChars = 1 + (control.size() > 1 ? static_cast<unsigned char>(control[1]) : 24) * 40;
    static const char* const kEncodings[] = {"", "gbk", "big5", "shift_jis"};

    std::string text, problem;
    if (!import::DecodeText(parts[1], kEncodings[flags & 3], text, problem)) {
        Require(problem.starts_with("byte offset "), "a decoding problem names its offset");
        return 0;
    }
    Require(import::FirstInvalidUtf8(text) == std::string::npos, "decoded text is UTF-8");
    import::TextFormatOptions options;
    if (flags & 4) {
        static std::shared_ptr<const import::PageBreakPattern> pattern = [] {
            std::shared_ptr<const import::PageBreakPattern> made;
            std::string why;
            import::PageBreakPattern::Compile("^第.+頁$", made, why);
            return made;
        }();
        options.pageBreak = pattern;
    }
    import::ParseBracketPairs((flags & 16) ? "（）〔〕" : "()", options.noteBrackets);
    import::VolumeText volume;
    import::Problems problems;
    if (import::ReadTextVolume(text, options, volume, problems) && volume.hasText)
        CheckPages(volume, pageChars, (flags & 8) != 0);
    for (const import::Problem& found : problems)
        Require(!found.kind.empty() && !found.message.empty(), "a problem has a kind and a message");
    return 0;
}
