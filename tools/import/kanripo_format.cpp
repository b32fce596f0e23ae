#include "import/kanripo_format.h"

#include "import/line_paragraphs.h"

#include <algorithm>

namespace vesk::import {
namespace {

constexpr std::string_view kLineMark = "\xC2\xB6"; // ¶
constexpr std::string_view kPageMarker = "<pb:";

// "&KR0123;" and the like become the placeholder.
std::string ReplaceGaiji(std::string_view text)
{
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t amp = text.find("&KR", i);
        if (amp == std::string_view::npos)
            break;
        std::size_t end = amp + 3;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        out.append(text.substr(i, amp - i));
        if (end > amp + 3 && end < text.size() && text[end] == ';') {
            out.append(kPlaceholder);
            i = end + 1;
        } else {
            out.append("&KR");
            i = amp + 3;
        }
    }
    out.append(text.substr(i));
    return out;
}

// The line marks taken out of a heading: markup, not part of its name.
std::string WithoutLineMarks(std::string_view text)
{
    std::string out;
    for (std::size_t mark; (mark = text.find(kLineMark)) != std::string_view::npos;) {
        out.append(text.substr(0, mark));
        text.remove_prefix(mark + kLineMark.size());
    }
    out.append(text);
    return out;
}

// A page id is printable ASCII without blanks and angle brackets.
bool IsIdCharacter(char c)
{
    return c > ' ' && c < 0x7F && c != '<' && c != '>';
}

class KanripoReader {
public:
    KanripoReader(VolumeText& out, KanripoHeader& header, Problems& problems)
        : m_builder(out), m_notes({{"(", ")"}}, false, problems, "/"), m_paragraphs(m_builder, m_notes),
          m_header(header), m_problems(problems)
    {
    }

    void Line(std::string_view line, int lineNo)
    {
        if (line.starts_with("#")) {
            Header(line, lineNo);
            return;
        }
        const std::string text = ReplaceGaiji(line);
        std::size_t stars = 0;
        while (stars < text.size() && text[stars] == '*')
            ++stars;
        if (stars > 0 && stars < text.size() && text[stars] == ' ') {
            m_paragraphs.Heading(WithoutLineMarks(std::string_view(text).substr(stars + 1)), lineNo);
            return;
        }
        if (TrimBlanks(text).empty()) {
            m_paragraphs.EndParagraph();
            return;
        }
        if (TableRow(text, lineNo))
            return;
        // Pieces between line marks; one ending the file's line adds nothing.
        std::string_view rest = text;
        while (!rest.empty()) {
            const std::size_t mark = rest.find(kLineMark);
            Piece(rest.substr(0, mark), lineNo);
            if (mark == std::string_view::npos)
                break;
            rest.remove_prefix(mark + kLineMark.size());
        }
    }

    void Finish() { m_paragraphs.EndParagraph(); }

private:
    void Header(std::string_view line, int lineNo)
    {
        const auto value = [&](std::string_view key) { return TrimBlanks(line.substr(key.size())); };
        if (line.starts_with("#+TITLE:") && m_header.title.empty()) {
            m_header.title = value("#+TITLE:");
            m_header.titleLine = lineNo;
        } else if (line.starts_with("#+PROPERTY: JUAN") && m_header.juan.empty()) {
            m_header.juan = value("#+PROPERTY: JUAN");
            m_header.juanLine = lineNo;
        }
    }

    // An org table row "| a | b |": each cell a line of its own paragraph,
    // so that no phrase runs from one cell into the next.
    bool TableRow(std::string_view text, int lineNo)
    {
        const std::string_view row = TrimBlanks(text);
        if (!row.starts_with('|'))
            return false;
        m_paragraphs.EndParagraph();
        if (row.size() > 1 && row[1] == '-')
            return true;  // a rule between rows: "|---+---|"
        std::string_view rest = row.substr(1);
        while (!rest.empty()) {
            const std::size_t bar = rest.find('|');
            const std::string cell = WithoutLineMarks(rest.substr(0, bar));
            if (!TrimBlanks(cell).empty()) {
                m_paragraphs.Line(TrimBlanks(cell), lineNo);
                m_paragraphs.EndParagraph();
            }
            if (bar == std::string_view::npos)
                break;
            rest.remove_prefix(bar + 1);
        }
        return true;
    }

    // Text between line marks, with the page markers in it.
    void Piece(std::string_view piece, int lineNo)
    {
        while (true) {
            const std::size_t marker = piece.find(kPageMarker);
            if (marker == std::string_view::npos) {
                if (!piece.empty())
                    m_paragraphs.Line(piece, lineNo);
                return;
            }
            if (marker > 0 && !TrimBlanks(piece.substr(0, marker)).empty())
                m_paragraphs.Line(piece.substr(0, marker), lineNo);
            std::size_t end = marker + kPageMarker.size();
            while (end < piece.size() && IsIdCharacter(piece[end]))
                ++end;
            std::string_view id = piece.substr(marker + kPageMarker.size(), end - marker - kPageMarker.size());
            if (end >= piece.size() || piece[end] != '>' || id.empty()) {
                // Not a marker as the format writes it: its id (when any) is
                // dropped, the page goes on.
                std::string message(1, '"');
                message.append(piece.substr(marker, std::min<std::size_t>(end - marker + 1, 40)));
                message.append("\" is not a page marker <pb:ID>; left out");
                Warn(m_problems, "bad-page-marker", lineNo, std::move(message));
                piece.remove_prefix(end);
            } else {
                if (const std::size_t underscore = id.rfind('_'); underscore != std::string_view::npos)
                    id.remove_prefix(underscore + 1);
                m_builder.PageBreak(id);
                piece.remove_prefix(end + 1);
            }
            if (TrimBlanks(piece).empty())
                return;
        }
    }

    VolumeTextBuilder m_builder;
    NoteSplitter m_notes;
    LineParagraphs m_paragraphs;
    KanripoHeader& m_header;
    Problems& m_problems;
};

} // namespace

bool ReadKanripoVolume(std::string_view text, VolumeText& out, KanripoHeader& header, Problems& problems)
{
    out = {};
    header = {};
    KanripoReader reader(out, header, problems);
    int lineNo = 0;
    while (!text.empty()) {
        ++lineNo;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        reader.Line(line, lineNo);
    }
    reader.Finish();
    if (!out.hasText)
        Warn(problems, "empty-file", 0, "no text beside the header; no volume made");
    return true;
}

} // namespace vesk::import
