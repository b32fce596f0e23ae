#include "import/paginate.h"

#include "builder/utf8_text.h"

namespace vesk::import {
namespace {

constexpr std::string_view kNoteOpen = "<font size=-1 color=\"#993366\">";
constexpr std::string_view kNoteClose = "</font>";

// A prefix of text: its bytes, code points and index positions (a
// character one, "&" five and "<", ">" four, as written escaped).
struct Prefix {
    std::size_t bytes = 0;
    std::uint32_t chars = 0, positions = 0;
};

std::uint32_t PositionsOf(char first)
{
    return first == '&' ? 5 : (first == '<' || first == '>') ? 4 : 1;
}

// The longest prefix of text with at most maxChars code points and
// maxPositions positions.
Prefix PrefixOf(std::string_view text, std::uint32_t maxChars, std::uint32_t maxPositions)
{
    Prefix prefix;
    std::size_t i = 0;
    while (i < text.size() && prefix.chars < maxChars) {
        const std::uint32_t cost = PositionsOf(text[i]);
        if (prefix.positions + cost > maxPositions)
            break;
        build::DecodeUtf8(text, i);
        prefix.positions += cost;
        ++prefix.chars;
    }
    prefix.bytes = i;
    return prefix;
}

bool IsSentenceEnd(char32_t c)
{
    return c == U'。' || c == U'！' || c == U'？' || c == U'｡' || c == U'!' || c == U'?';
}

// Marks that close a sentence after its end: they stay on its page.
bool IsClosingMark(char32_t c)
{
    return c == U'」' || c == U'』' || c == U'”' || c == U'’' || c == U'）' || c == U'〕' || c == U'】' ||
           c == U'》' || c == U'〉' || c == U'"' || c == U'\'' || c == U')';
}

struct WindowScan {
    std::size_t sentenceEnd = std::string_view::npos;  // bytes up to and with the first sentence end
    bool wholeText = false;                           // all of text lies within the window
};

// Looks at the first window code points of text for a sentence end.
WindowScan ScanWindow(std::string_view text, std::uint32_t window)
{
    WindowScan scan;
    std::size_t i = 0;
    std::uint32_t chars = 0;
    while (i < text.size() && chars < window) {
        const char32_t c = build::DecodeUtf8(text, i);
        ++chars;
        if (IsSentenceEnd(c)) {
            // Further ends and closing marks right after it go with it, within the window.
            for (std::size_t next = i; next < text.size() && chars < window; i = next) {
                const char32_t after = build::DecodeUtf8(text, next);
                if (!IsSentenceEnd(after) && !IsClosingMark(after))
                    break;
                ++chars;
            }
            scan.sentenceEnd = i;
            return scan;
        }
    }
    scan.wholeText = i == text.size();
    return scan;
}

class Pager {
public:
    Pager(const PaginateOptions& options, const std::function<void(PageOut&&)>& emit)
        : m_options(options), m_emit(emit)
    {
    }

    void Run(const VolumeText& volume)
    {
        m_byMarkers = volume.hasPageBreaks;
        const bool byMarkers = m_byMarkers;
        for (const Token& token : volume.tokens) {
            const std::string_view text = volume.TextOf(token);
            switch (token.kind) {
            case TokenKind::ParagraphStart:
            case TokenKind::HeadingStart:
                m_block = token.kind == TokenKind::HeadingStart ? "h4" : "p";
                OpenBlock();
                break;
            case TokenKind::BlockEnd:
                CloseBlock();
                m_block.clear();
                if (m_nearFull)
                    ++m_split, Break({});
                else if (!byMarkers && m_chars >= m_options.pageChars)
                    Break({});
                break;
            case TokenKind::Text:
            case TokenKind::Note:
                AddText(text, token.kind == TokenKind::Note);
                break;
            case TokenKind::LineEnd:
                if (m_nearFull) {
                    ++m_split;
                    Break({});
                } else if (!byMarkers && m_chars >= m_options.pageChars) {
                    Break({});
                } else if (m_options.keepLines) {
                    CloseNote();
                    AddTag("<br>");
                }
                break;
            case TokenKind::PageBreak:
                Break(text);
                break;
            }
        }
        Break({});
    }

    std::uint32_t pages() const { return m_pages; }
    std::uint32_t split() const { return m_split; }

private:
    void AddTag(std::string_view tag)
    {
        m_cell.append(tag);
        ++m_positions;
    }

    void OpenBlock()
    {
        m_blockStart = m_cell.size();
        m_positionsAtBlockStart = m_positions;
        m_blockHasText = false;
        m_cell.push_back('\n');
        ++m_positions;
        AddTag("<" + m_block + ">");
    }

    void CloseNote()
    {
        if (m_inNote) {
            AddTag(kNoteClose);
            m_inNote = false;
        }
    }

    void CloseBlock()
    {
        if (!m_block.empty() && !m_blockHasText) {
            // A block continued from the page before that ends at once.
            m_cell.resize(m_blockStart);
            m_positions = m_positionsAtBlockStart;
            m_inNote = false;
            return;
        }
        CloseNote();
        if (!m_block.empty())
            AddTag("</" + m_block + ">");
    }

    // Adds text, breaking the page where it must: at the position limit
    // (split), and in a volume without markers once the page holds
    // pageChars characters (see paginate.h). Linear in the text.
    void AddText(std::string_view text, bool note)
    {
        const std::uint32_t limit = m_options.pageChars;
        const std::uint32_t longest = limit + limit / 10;
        while (!text.empty()) {
            // Room for the text, the note tags and the block's end tag.
            const std::uint32_t used = m_positions + 4;
            const std::uint32_t room = used < kMaxPagePositions ? kMaxPagePositions - used : 0;
            std::size_t upTo = text.size();
            std::uint32_t maxChars = UINT32_MAX;
            bool breakAfter = false;
            if (!m_byMarkers && m_chars < limit) {
                maxChars = limit - m_chars;
            } else if (!m_byMarkers) {
                // Past the limit: end the page at a sentence end within the
                // tenth after it, or here when none comes and text goes on.
                const WindowScan scan = ScanWindow(text, longest > m_chars ? longest - m_chars : 0);
                if (scan.sentenceEnd != std::string_view::npos) {
                    upTo = scan.sentenceEnd;
                    breakAfter = true;
                } else if (!scan.wholeText && m_hasText) {
                    Break({});
                    continue;
                }
            }
            Prefix piece = PrefixOf(text.substr(0, upTo), maxChars, room);
            if (piece.bytes == 0) {
                if (m_hasText) {
                    ++m_split;
                    Break({});
                    continue;
                }
                piece = PrefixOf(text, 1, UINT32_MAX);
            }
            if (note != m_inNote) {
                if (m_inNote)
                    CloseNote();
                else
                    AddTag(kNoteOpen), m_inNote = true;
            }
            AppendEscaped(m_cell, text.substr(0, piece.bytes));
            m_positions += piece.positions;
            m_chars += piece.chars;
            m_hasText = m_blockHasText = true;
            text.remove_prefix(piece.bytes);
            if (breakAfter && piece.bytes == upTo)
                Break({});
        }
        // Close to the limit: break at the next line or block end.
        if (m_positions > kMaxPagePositions - kMaxPagePositions / 8)
            m_nearFull = true;
    }

    // Ends the page here; an open block continues on the next page.
    void Break(std::string_view nextName)
    {
        const bool continuing = !m_block.empty();
        const bool wasNote = m_inNote;
        CloseBlock();
        if (m_hasText) {
            ++m_pages;
            PageOut page;
            page.name = m_name;
            page.html = PageHtml();
            m_emit(std::move(page));
        }
        m_cell.clear();
        m_positions = m_chars = 0;
        m_hasText = m_nearFull = false;
        m_name = nextName;
        if (continuing) {
            OpenBlock();
            if (wasNote)
                AddTag(kNoteOpen), m_inNote = true;
        }
    }

    std::string PageHtml() const
    {
        std::string title = m_options.titlePrefix;
        title += ' ';
        title += m_name.empty() ? std::to_string(m_pages) : m_name;
        std::string text = "<TD valign=\"top\">" + m_cell + "\n</TD>";
        const std::string empty = "<TD></TD>";
        const bool even = m_pages % 2 == 0;
        std::string html = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>";
        AppendEscaped(html, title);
        html += "</title>\n</head>\n<body>\n<table width=\"100%\" cellpadding=\"10\">\n<tr>\n";
        html += even ? text : empty;
        html += '\n';
        html += even ? empty : text;
        html += "\n</tr>\n</table>\n</body>\n</html>\n";
        return html;
    }

    const PaginateOptions& m_options;
    const std::function<void(PageOut&&)>& m_emit;
    std::string m_cell;
    std::string m_block;  // "p", "h4" or empty
    std::string m_name;
    std::size_t m_blockStart = 0;
    std::uint32_t m_positionsAtBlockStart = 0;
    bool m_blockHasText = false;
    std::uint32_t m_positions = 0, m_chars = 0, m_pages = 0, m_split = 0;
    bool m_inNote = false, m_hasText = false, m_nearFull = false, m_byMarkers = false;
};

} // namespace

void AppendEscaped(std::string& out, std::string_view text)
{
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out.push_back(c);
        }
    }
}

std::uint32_t Paginate(const VolumeText& volume, const PaginateOptions& options,
                       const std::function<void(PageOut&&)>& emit, std::uint32_t& splitOver)
{
    Pager pager(options, emit);
    pager.Run(volume);
    splitOver = pager.split();
    return pager.pages();
}

} // namespace vesk::import
