#include "import/text_format.h"

#include "import/line_paragraphs.h"

namespace vesk::import {

bool ReadTextVolume(std::string_view text, const TextFormatOptions& options, VolumeText& out,
                    Problems& problems)
{
    out = {};
    VolumeTextBuilder builder(out);
    NoteSplitter notes(options.noteBrackets, true, problems);
    LineParagraphs paragraphs(builder, notes);
    int lineNo = 0;
    std::string failure;
    while (!text.empty()) {
        ++lineNo;
        std::size_t end = text.find_first_of("\n\r");
        std::string_view line = text.substr(0, end);
        if (end == std::string_view::npos)
            text = {};
        else
            text.remove_prefix(end + (text.substr(end).starts_with("\r\n") ? 2 : 1));

        if (options.pageBreak) {
            const auto match = options.pageBreak->Search(line, failure);
            if (match == PageBreakPattern::Match::Failed) {
                Fail(problems, "page-break-pattern", lineNo,
                     "--page-break \"" + options.pageBreak->text() + "\" failed on this line: " + failure);
                return false;
            }
            if (match == PageBreakPattern::Match::Yes) {
                builder.PageBreak(TrimBlanks(line));
                continue;
            }
        }
        // A form feed breaks the page where it stands.
        for (std::size_t feed; (feed = line.find('\f')) != std::string_view::npos;) {
            paragraphs.Line(line.substr(0, feed), lineNo);
            builder.PageBreak({});
            line.remove_prefix(feed + 1);
        }
        paragraphs.Line(line, lineNo);
    }
    paragraphs.EndParagraph();
    if (!out.hasText)
        Warn(problems, "empty-file", 0, "no text (the file is empty or holds only blanks); no volume made");
    return true;
}

} // namespace vesk::import
