#include "vertical/page_text.h"

#include "textstore/hit_marker.h"
#include "textstore/page_parser.h"
#include "textstore/utf8_decode.h"

#include <algorithm>
#include <charconv>

namespace vesk::vertical {
namespace {

bool BeginsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The tag's name in lower case ("p", "/p", "h4", "br", "a", ...).
std::string TagName(std::string_view tag)
{
    std::string name;
    for (std::size_t i = 1; i < tag.size(); ++i) {
        const char c = tag[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '>' || (c == '/' && !name.empty()))
            break;
        name.push_back(AsciiLower(c));
    }
    return name;
}

bool IsHeadingName(std::string_view name)
{
    return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
}

// The value of name="..." (or '...' or bare) in an "<a" tag.
std::string_view NameAttribute(std::string_view tag)
{
    const std::size_t at = tag.find("name=");
    if (at == std::string_view::npos)
        return {};
    std::string_view rest = tag.substr(at + 5);
    if (!rest.empty() && (rest[0] == '"' || rest[0] == '\'')) {
        const char quote = rest[0];
        rest.remove_prefix(1);
        return rest.substr(0, rest.find(quote));
    }
    return rest.substr(0, rest.find_first_of(" \t>"));
}

bool IsSpace(char32_t c)
{
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f';
}

std::u32string ToCodePoints(std::string_view bytes)
{
    const std::u16string units = Utf8ToUtf16(bytes);
    std::u32string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            out.push_back(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            out.push_back(u);
        }
    }
    return out;
}

// Decodes "&...;" at the start of s; returns the bytes used (0: not an entity).
std::size_t DecodeEntity(std::string_view s, char32_t& out)
{
    const std::size_t semi = s.find(';');
    if (semi == std::string_view::npos || semi > 10)
        return 0;
    const std::string_view body = s.substr(1, semi - 1);
    if (BeginsWith(body, "#")) {
        const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
        const std::string_view digits = body.substr(hex ? 2 : 1);
        std::uint32_t value = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
        if (ec != std::errc{} || end != digits.data() + digits.size() || digits.empty())
            return 0;
        const bool valid = value != 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
        out = valid ? value : 0xFFFD;
        return semi + 1;
    }
    static constexpr std::pair<std::string_view, char32_t> kNamed[] = {
        {"amp", U'&'}, {"lt", U'<'}, {"gt", U'>'}, {"quot", U'"'}, {"apos", U'\''}, {"nbsp", 0xA0},
    };
    for (const auto& [name, value] : kNamed) {
        if (body == name) {
            out = value;
            return semi + 1;
        }
    }
    return 0;
}

class Builder {
public:
    void StartBlock(BlockKind kind)
    {
        EndBlock();
        m_open = true;
        m_kind = kind;
    }
    void EndBlock()
    {
        if (m_open && m_started)
            m_page.blocks.back().end = m_page.text.size();
        m_open = false;
        m_started = false;
        m_pendingSpace = false;
    }
    void AddAnchor(std::int32_t number)
    {
        // Before a block's first character the anchor stands at the place
        // that character will take.
        const std::size_t separator = !m_started && !m_page.text.empty() ? 1 : 0;
        m_page.anchors.push_back({number, m_page.text.size() + separator});
    }
    void AddText(std::string_view bytes, CharStyle style)
    {
        std::string decoded;
        for (std::size_t i = 0; i < bytes.size();) {
            char32_t entity = 0;
            const std::size_t used = bytes[i] == '&' ? DecodeEntity(bytes.substr(i), entity) : 0;
            if (used == 0) {
                const std::size_t next = bytes.find('&', i + 1);
                const std::size_t end = next == std::string_view::npos ? bytes.size() : next;
                AddChars(ToCodePoints(bytes.substr(i, end - i)), style);
                i = end;
            } else {
                AddChars(std::u32string(1, entity), style);
                i += used;
            }
        }
    }
    PageText Finish()
    {
        EndBlock();
        // An anchor after the last block waited for a character that never
        // came: it stands at the end of the text.
        for (Anchor& anchor : m_page.anchors)
            anchor.position = std::min(anchor.position, m_page.text.size());
        return std::move(m_page);
    }

private:
    void AddChars(const std::u32string& chars, CharStyle style)
    {
        for (char32_t c : chars) {
            if (IsSpace(c)) {
                m_pendingSpace = m_started;
                continue;
            }
            if (!m_started) {
                if (!m_open)
                    m_kind = BlockKind::Loose;
                if (!m_page.text.empty())
                    Push(U'\n', CharStyle{});
                m_page.blocks.push_back({m_page.text.size(), m_page.text.size(), m_kind});
                m_open = true;
                m_started = true;
            } else if (m_pendingSpace) {
                Push(U' ', style);
            }
            m_pendingSpace = false;
            Push(c, style);
        }
    }
    void Push(char32_t c, CharStyle style)
    {
        m_page.text.push_back(c);
        m_page.styles.push_back(style);
    }

    PageText m_page;
    BlockKind m_kind = BlockKind::Loose;
    bool m_open = false;    // a block was opened by a tag (or by text)
    bool m_started = false; // the open block has characters
    bool m_pendingSpace = false;
};

// Walks one stretch of a cell (main text or note) tag by tag.
struct CellReader {
    Builder& builder;
    bool inHeading = false;
    int hitDepth = 0;

    void Read(std::string_view text, bool note)
    {
        std::size_t i = 0;
        while (i < text.size()) {
            if (text[i] != '<') {
                const std::size_t next = text.find('<', i);
                const std::size_t end = next == std::string_view::npos ? text.size() : next;
                const CharKind kind = note ? CharKind::Note : inHeading ? CharKind::Heading : CharKind::Main;
                builder.AddText(text.substr(i, end - i), CharStyle{kind, hitDepth > 0});
                i = end;
                continue;
            }
            const std::size_t close = text.find('>', i + 1);
            if (close == std::string_view::npos)
                return;
            Tag(text.substr(i, close - i + 1));
            i = close + 1;
        }
    }

    void Tag(std::string_view tag)
    {
        const std::string name = TagName(tag);
        if (name == "p" || name == "div") {
            inHeading = false;
            builder.StartBlock(BlockKind::Paragraph);
        } else if (name == "/p" || name == "/div") {
            builder.EndBlock();
        } else if (IsHeadingName(name)) {
            inHeading = true;
            builder.StartBlock(BlockKind::Heading);
        } else if (name.size() == 3 && name[0] == '/' && IsHeadingName(name.substr(1))) {
            inHeading = false;
            builder.EndBlock();
        } else if (name == "br") {
            builder.StartBlock(inHeading ? BlockKind::Heading : BlockKind::Loose);
        } else if (BeginsWith(tag, kHitOpenTag)) {
            ++hitDepth;
        } else if (name == "/b" && hitDepth > 0) {
            --hitDepth;
        } else if (name == "a") {
            std::int32_t number = 0;
            if (ParseAnchorName(NameAttribute(tag), number))
                builder.AddAnchor(number);
        }
    }
};

} // namespace

bool ParseAnchorName(std::string_view name, std::int32_t& number)
{
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), value);
    if (name.empty() || ec != std::errc{} || end != name.data() + name.size() || value < 0)
        return false;
    number = value;
    return true;
}

PageText Excerpt(const PageText& page, std::size_t begin, std::size_t end)
{
    end = std::min(end, page.text.size());
    begin = std::min(begin, end);
    PageText out;
    out.text = page.text.substr(begin, end - begin);
    out.styles.assign(page.styles.begin() + static_cast<std::ptrdiff_t>(begin),
                      page.styles.begin() + static_cast<std::ptrdiff_t>(end));
    for (const Block& block : page.blocks) {
        const std::size_t from = std::max(block.begin, begin);
        const std::size_t to = std::min(block.end, end);
        if (from < to)
            out.blocks.push_back({from - begin, to - begin, from == block.begin ? block.kind : BlockKind::Loose});
    }
    return out;
}

PageText ReadPageText(std::string_view pageBytes)
{
    HTMLNodes nodes;
    ParsePage(pageBytes, nodes);
    Builder builder;
    CellReader reader{builder};
    for (std::size_t cell = 1; cell < nodes.size(); ++cell) {
        FilterItems items;
        FilterAnnotations(*nodes[cell], items);
        for (const auto& item : items)
            reader.Read(item->text, item->kind == 1);
        builder.EndBlock();
        reader.inHeading = false;
        reader.hitDepth = 0;
    }
    return builder.Finish();
}

} // namespace vesk::vertical
