// The importer's TEI reader: any bytes as an XML file, written to the
// scratch folder and read with libxml2's streaming reader (no network, no
// external entities), each volume it hands on paginated.
//
//   input := control |VESK| file bytes
//   control byte 0: bit 0 notes of <back> and readings as annotations;
//           bit 1 --keep-lines; byte 1: the page length, 1 + byte * 40.
#include "fuzz_input.h"
#include "import_pages.h"
#include "scratch_folder.h"

#include "import/tei_format.h"
#include "import/text_decoding.h"

namespace {

const vesk::fuzz::ScratchFolder& Folder()
{
    static const vesk::fuzz::ScratchFolder folder;
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vesk;
    const std::vector<std::string_view> parts = fuzz::SplitParts(data, size, 2);
    const std::string_view control = parts[0];
    const unsigned char flags = control.empty() ? 0 : static_cast<unsigned char>(control[0]);
    const std::uint32_t pageChars = 1 + (control.size() > 1 ? static_cast<unsigned char>(control[1]) : 24) * 40;
    Folder().Write("in.xml", parts[1]);

    import::TeiOptions options;
    options.notesAsAnnotations = flags & 1;
    import::TeiWork work;
    import::Problems problems;
    std::string sinkProblem;
    std::size_t volumes = 0;
    import::ReadTeiFile(Folder().path() / "in.xml", options, work,
                        [&](import::TeiVolume&& volume, const import::TeiWork& seen, std::string&) {
                            ++volumes;
                            fuzz::Require(import::FirstInvalidUtf8(volume.name) == std::string::npos,
                                          "a volume's name is UTF-8");
                            fuzz::Require(import::FirstInvalidUtf8(seen.title) == std::string::npos,
                                          "the work's title is UTF-8");
                            if (volume.text.hasText)
                                fuzz::CheckPages(volume.text, pageChars, (flags & 2) != 0);
                            return true;
                        },
                        problems, sinkProblem);
    for (const import::Problem& found : problems)
        fuzz::Require(!found.kind.empty(), "a problem has a kind");
    return 0;
}
