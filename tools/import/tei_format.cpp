#include "import/tei_format.h"

#include "builder/utf8_text.h"
#include "import/chinese_numerals.h"
#include "import/kanripo_format.h"
#include "textstore/code_converter.h"

#include <libxml/xmlreader.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace vesk::import {
namespace {

// No file or network access for external entities or DTDs.
xmlParserInputPtr RefuseExternal(const char*, const char*, xmlParserCtxtPtr)
{
    return nullptr;
}

struct ReaderDeleter {
    void operator()(xmlTextReaderPtr reader) const { xmlFreeTextReader(reader); }
};

using BackNotes = std::map<std::string, std::vector<std::string>>;

struct ErrorState {
    std::string message;
    int line = 0;
};

void OnError(void* arg, xmlErrorPtr error)
{
    auto* state = static_cast<ErrorState*>(arg);
    if (!error || error->level < XML_ERR_ERROR || !state->message.empty())
        return;
    state->message = error->message ? error->message : "malformed XML";
    while (!state->message.empty() && (state->message.back() == '\n' || state->message.back() == ' '))
        state->message.pop_back();
    state->line = error->line;
}

std::string AttributeOf(xmlTextReaderPtr reader, const char* name)
{
    xmlChar* value = xmlTextReaderGetAttribute(reader, reinterpret_cast<const xmlChar*>(name));
    if (!value)
        return {};
    std::string out(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return out;
}

bool IsDiv(std::string_view name)
{
    return name == "div" || (name.size() == 4 && name.starts_with("div") && name[3] >= '1' && name[3] <= '7');
}

const std::set<std::string_view> kBlocks = {"p", "ab", "lg", "item", "byline", "trailer", "dateline",
                                            "opener", "closer", "docTitle", "titlePart", "sp", "speaker",
                                            "label", "salute", "signed", "epigraph", "argument"};

// How good a mapping is: lower is better; -1 never used.
int MappingRank(const std::string& type)
{
    if (type == "standard") return 0;
    if (type == "unicode") return 1;
    if (type == "normalized" || type == "normalised" || type == "normal_unicode") return 2;
    if (type == "PUA" || type == "private") return -1;
    return 3;
}

// XML text into running text: whitespace holding a line end goes, other
// runs of blanks become one space.
void AppendText(std::string_view text, std::string& out)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            out.push_back(c);
            ++i;
            continue;
        }
        bool lineEnd = false;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
            lineEnd |= text[i] == '\n' || text[i] == '\r', ++i;
        if (!lineEnd)
            out.push_back(' ');
    }
}

bool IsCjk(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Whether most characters of text (blanks and punctuation of ASCII aside) are CJK.
bool MostlyCjk(std::string_view text)
{
    std::size_t cjk = 0, other = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = build::DecodeUtf8(text, i);
        if (c < 0x80 && !std::isalnum(static_cast<int>(c)))
            continue;
        (IsCjk(c) ? cjk : other) += 1;
    }
    return cjk > 0 && cjk > other;
}

std::string Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == ','))
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return std::string(text);
}

// "大正新脩大藏經數位版, No. 251 般若波羅蜜多心經" -> "般若波羅蜜多心經": the
// collection's name and the text's number before it go.
std::string WithoutCollectionPrefix(std::string_view title)
{
    const std::size_t no = title.rfind("No.");
    if (no == std::string_view::npos)
        return Trimmed(title);
    std::size_t i = no + 3;
    while (i < title.size() && title[i] == ' ')
        ++i;
    while (i < title.size() && static_cast<unsigned char>(title[i]) < 0x80 && title[i] != ' ')
        ++i;  // the number, with letters of its own ("251", "T0251a")
    return Trimmed(title.substr(i));
}

// "U+2A6D6" (the canon's mapping values) -> the character; other text as it is.
std::string MappedCharacter(const std::string& value)
{
    if (!value.starts_with("U+") || value.size() < 3 || value.size() > 8)
        return value;
    char32_t c = 0;
    for (std::size_t i = 2; i < value.size(); ++i) {
        const char h = value[i];
        const int digit = h >= '0' && h <= '9' ? h - '0' : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                         : h >= 'a' && h <= 'f' ? h - 'a' + 10 : -1;
        if (digit < 0)
            return value;
        c = c * 16 + static_cast<char32_t>(digit);
    }
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0xE000 && c <= 0xF8FF) ||
        (c >= 0xF0000))
        return {};  // private use: no character for the index
    std::string out;
    AppendUtf8(c, out);
    return out;
}

int NumberOf(const std::string& text)
{
    int n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || n > 99999)
            return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Volume [from, to) of tokens out of all, as a volume of its own; it opens
// with the name of the page it continues, when it does not open a page.
VolumeText Slice(const VolumeText& all, std::size_t from, std::size_t to, const std::string* page)
{
    VolumeText out;
    if (page && (from == to || all.tokens[from].kind != TokenKind::PageBreak)) {
        out.tokens.push_back({TokenKind::PageBreak, 0, static_cast<std::uint32_t>(page->size())});
        out.bytes = *page;
        out.hasPageBreaks = true;
    }
    for (std::size_t k = from; k < to; ++k) {
        Token token = all.tokens[k];
        const std::string_view text = all.TextOf(token);
        token.offset = static_cast<std::uint32_t>(out.bytes.size());
        out.bytes.append(text);
        out.tokens.push_back(token);
        out.hasPageBreaks |= token.kind == TokenKind::PageBreak;
        out.hasText |= token.kind == TokenKind::Text || token.kind == TokenKind::Note;
    }
    return out;
}

class TeiReader {
public:
    TeiReader(TeiWork& work, const TeiVolumeSink& sink, const TeiOptions& options, const BackNotes& backNotes,
              Problems& problems)
        : m_work(work), m_sink(sink), m_options(options), m_backNotes(backNotes), m_problems(problems)
    {
        NewVolume();
    }

    bool Start(xmlTextReaderPtr reader, std::string_view name, std::string& problem)
    {
        m_stack.emplace_back(name);
        if (m_skip > 0) {
            ++m_skip;
            return true;
        }
        if (name == "teiHeader") {
            m_inHeader = true;
            return true;
        }
        if (m_inHeader)
            return StartInHeader(reader, name);
        // Never text: the apparatus and notes of <back>, the canon's
        // contents entries, running heads, and the other side of an
        // alternative.
        if (name == "back" || name == "mulu" || name == "fw" ||
            ((name == "sic" || name == "orig" || name == "abbr") && Parent() == "choice")) {
            m_skip = 1;
            return true;
        }
        if (name == "rdg") {
            if (!m_options.notesAsAnnotations)
                m_skip = 1;
            else
                ++m_noteDepth;
            return true;
        }
        if (name == "anchor") {
            const auto found = m_backNotes.find(AttributeOf(reader, "xml:id"));
            if (found != m_backNotes.end())
                for (const std::string& note : found->second)
                    m_builder->AddText(note, true);
            return true;
        }
        if (IsJuanStart(reader, name)) {
            if (!JuanMarker(NumberOf(AttributeOf(reader, "n")), xmlTextReaderGetParserLineNumber(reader), problem))
                return false;
            if (name == "juan")
                m_juanOpenDepth = m_stack.size();
            if (name == "ab") {
                m_builder->StartHeading();
                m_juanHeadCapture = m_juanHead.empty();
                m_juanAb = m_stack.size();
            }
            return true;
        }
        if (IsDiv(name)) {
            if (m_noteDepth == 0 && ++m_divDepth == 1)
                StartDiv(reader);
            if (m_noteDepth == 0)
                m_builder->EndBlock();
        } else if (name == "head" || name == "jhead") {
            if (m_noteDepth == 0) {
                m_builder->StartHeading();
                m_headCapture = name == "head" && m_divDepth == 1 && !m_juanMode && !m_divs.empty() &&
                                !m_divs.back().headTaken;
                if (m_headCapture) {
                    m_divs.back().headTaken = true;
                    m_divs.back().line = xmlTextReaderGetParserLineNumber(reader);
                }
                m_juanHeadCapture = name == "jhead" && m_juanOpenDepth > 0 && m_juanHead.empty();
                if (m_juanHeadCapture)
                    m_juanLine = xmlTextReaderGetParserLineNumber(reader);
            }
        } else if (name == "note") {
            ++m_noteDepth;
        } else if (name == "pb") {
            m_lastPage = AttributeOf(reader, "n");
            m_anyPage = true;
            m_builder->PageBreak(m_lastPage);
        } else if (name == "lb") {
            m_builder->LineEnd();
        } else if (name == "l") {
            if (m_noteDepth == 0 && !InsideLineGroup())
                m_builder->StartParagraph();
            else
                m_builder->LineEnd();
        } else if (name == "g") {
            StartGlyph(reader);
        } else if (kBlocks.contains(name) && m_noteDepth == 0) {
            m_builder->StartParagraph();
        }
        return true;
    }

    void End()
    {
        const std::string name = m_stack.empty() ? std::string() : m_stack.back();
        const bool inLineGroup = InsideLineGroup();
        const std::size_t depth = m_stack.size();
        if (!m_stack.empty())
            m_stack.pop_back();
        if (m_skip > 0) {
            if (--m_skip == 0 && name == "g")
                m_glyphs.pop_back();
            return;
        }
        if (name == "teiHeader") {
            m_inHeader = false;
            return;
        }
        if (m_inHeader) {
            EndInHeader(name);
            return;
        }
        if (name == "rdg") {
            --m_noteDepth;
        } else if (name == "juan" && depth == m_juanOpenDepth) {
            m_juanOpenDepth = 0;
        } else if (depth == m_juanAb) {
            m_juanAb = 0;
            m_juanHeadCapture = false;
            m_builder->EndBlock();
        } else if (IsDiv(name)) {
            if (m_noteDepth == 0) {
                --m_divDepth;
                m_builder->EndBlock();
            }
        } else if (name == "head" || name == "jhead") {
            if (m_noteDepth == 0)
                m_builder->EndBlock();
            m_headCapture = false;
            m_juanHeadCapture = false;
        } else if (name == "note") {
            --m_noteDepth;
        } else if (name == "l") {
            if (m_noteDepth == 0 && !inLineGroup)
                m_builder->EndBlock();
            else
                m_builder->LineEnd();
        } else if (name == "g") {
            if (!m_glyphs.empty() && !m_glyphs.back())
                AddText(kPlaceholder);
            if (!m_glyphs.empty())
                m_glyphs.pop_back();
        } else if (kBlocks.contains(name) && m_noteDepth == 0) {
            m_builder->EndBlock();
        }
    }

    void Text(std::string_view text)
    {
        if (m_skip > 0)
            return;
        if (m_inHeader) {
            if (m_titleCapture)
                AppendText(text, m_titles.back().text);
            if (m_mappingCapture)
                m_mappingText.append(text);
            return;
        }
        if (!InsideText())
            return;
        m_scratch.clear();
        AppendText(text, m_scratch);
        if (m_scratch.empty() || (m_scratch == " " && !m_builder->InBlock()))
            return;
        AddText(m_scratch);
    }

    bool Finish(Problems& problems, std::string& problem)
    {
        m_builder->EndBlock();
        if (m_juanMode) {
            if (!HandOver(JuanVolumeName(), m_juanLine, problem))
                return false;
        } else if (!SplitAtDivs(problem)) {
            return false;
        }
        if (!m_anyVolume)
            Warn(problems, "empty-file", 0, "no text in the file's body; no work made");
        return true;
    }

private:
    struct Title {
        std::string text, type, lang;
        int line = 0;
    };
    struct DivStart {
        std::size_t token = 0;
        std::string name, fallback;
        int line = 0;
        bool headTaken = false;
        std::string page;  // the page it begins on
        bool onPage = false;
    };

    std::string_view Parent() const
    {
        return m_stack.size() >= 2 ? std::string_view(m_stack[m_stack.size() - 2]) : std::string_view();
    }

    bool InsideText() const
    {
        for (const std::string& name : m_stack)
            if (name == "text")
                return true;
        return false;
    }

    bool InsideLineGroup() const { return Parent() == "lg"; }

    static bool IsJuanStart(xmlTextReaderPtr reader, std::string_view name)
    {
        if (name == "milestone")
            return AttributeOf(reader, "unit") == "juan";
        if (name == "juan")
            return AttributeOf(reader, "fun") == "open";
        if (name == "ab")
            return AttributeOf(reader, "type") == "juan" && AttributeOf(reader, "subtype") == "open";
        return false;
    }

    void AddText(std::string_view text)
    {
        if (m_noteDepth == 0) {
            if (m_headCapture)
                m_divs.back().name += text;
            if (m_juanHeadCapture)
                m_juanHead += text;
            m_textSinceMarker = true;
        }
        m_builder->AddText(text, m_noteDepth > 0);
        if (!m_glyphs.empty())
            m_glyphs.back() = true;
    }

    // The text's own title (docs/importing.md, "TEI P5"): a title the
    // header marks as the text's, the Chinese title without the
    // collection's prefix, the first juan's heading, a title mostly of CJK
    // characters; else none (the caller takes the file's name).
    void ChooseTitle()
    {
        if (m_titleChosen)
            return;
        m_titleChosen = true;
        const auto pick = [&](const Title& title, std::string text) {
            m_work.title = std::move(text);
            m_work.titleLine = title.line;
        };
        for (const Title& title : m_titles)
            if (title.type == "subordinate" && !Trimmed(title.text).empty())
                return pick(title, Trimmed(title.text));
        for (const Title& title : m_titles)
            if (title.lang.starts_with("zh") && !WithoutCollectionPrefix(title.text).empty())
                return pick(title, WithoutCollectionPrefix(title.text));
        if (!Trimmed(m_firstJuanHead).empty()) {
            m_work.title = Trimmed(m_firstJuanHead);
            m_work.titleLine = m_firstJuanLine;
            return;
        }
        for (const Title& title : m_titles)
            if (MostlyCjk(title.text))
                return pick(title, Trimmed(title.text));
    }

    bool HandOver(std::string name, int line, std::string& problem)
    {
        if (!m_volume.text.hasText)
            return true;
        ChooseTitle();
        m_volume.name = std::move(name);
        m_volume.line = line;
        m_anyVolume = true;
        return m_sink(std::move(m_volume), m_work, problem);
    }

    void NewVolume()
    {
        m_volume = TeiVolume();
        m_builder = std::make_unique<VolumeTextBuilder>(m_volume.text);
    }

    // 卷第一 from 佛說長阿含經卷第一 when the work's name leads it; 卷 and the
    // juan's number when nothing else is left.
    std::string JuanVolumeName()
    {
        if (!m_anyVolume && m_firstJuanHead.empty()) {
            m_firstJuanHead = m_juanHead;
            m_firstJuanLine = m_juanLine;
        }
        ChooseTitle();
        std::string head = Trimmed(m_juanHead);
        if (!m_work.title.empty() && head.starts_with(m_work.title))
            head = Trimmed(std::string_view(head).substr(m_work.title.size()));
        return head.empty() ? "卷" + ChineseNumeral(std::max(m_juanNumber, 1)) : head;
    }

    // A juan begins (number 0: not given). The first one takes all text
    // before it; one of the number just begun, or without a number right
    // after another marker, is the same juan.
    bool JuanMarker(int number, int line, std::string& problem)
    {
        if (!m_juanMode) {
            m_juanMode = true;
            // The top-level divs no longer name volumes: a heading being
            // taken as a div's name (a marker inside it) stops being taken.
            m_divs.clear();
            m_headCapture = false;
            m_juanNumber = number > 0 ? number : 1;
            m_juanLine = line;
            m_textSinceMarker = false;
            return true;
        }
        if ((number > 0 && number == m_juanNumber) || (number == 0 && !m_textSinceMarker))
            return true;
        m_builder->EndBlock();
        if (!HandOver(JuanVolumeName(), m_juanLine, problem))
            return false;
        NewVolume();
        if (m_anyPage)
            m_builder->PageBreak(m_lastPage);
        m_juanNumber = number > 0 ? number : m_juanNumber + 1;
        m_juanHead.clear();
        m_juanLine = line;
        m_textSinceMarker = false;
        return true;
    }

    void StartDiv(xmlTextReaderPtr reader)
    {
        ++m_divCount;
        if (m_juanMode)
            return;
        m_builder->EndBlock();
        DivStart div;
        div.token = m_volume.text.tokens.size();
        div.line = xmlTextReaderGetParserLineNumber(reader);
        const std::string n = AttributeOf(reader, "n");
        div.fallback = n.empty() ? "卷" + ChineseNumeral(m_divCount) : n;
        div.page = m_lastPage;
        div.onPage = m_anyPage;
        m_divs.push_back(std::move(div));
    }

    // A file without juan markers: a volume per top-level div, the text
    // before the first one the volume 卷首, a file without divs 全一卷.
    bool SplitAtDivs(std::string& problem)
    {
        const VolumeText all = std::move(m_volume.text);
        if (m_divs.empty()) {
            NewVolume();
            m_volume.text = std::move(all);
            return HandOver("全一卷", 0, problem);
        }
        for (std::size_t k = 0; k <= m_divs.size(); ++k) {
            const std::size_t from = k == 0 ? 0 : m_divs[k - 1].token;
            const std::size_t to = k < m_divs.size() ? m_divs[k].token : all.tokens.size();
            const DivStart* div = k == 0 ? nullptr : &m_divs[k - 1];
            NewVolume();
            m_volume.text = Slice(all, from, to, div && div->onPage ? &div->page : nullptr);
            // A page break that ends a volume belongs to the next.
            while (!m_volume.text.tokens.empty() && m_volume.text.tokens.back().kind == TokenKind::PageBreak)
                m_volume.text.tokens.pop_back();
            const std::string name = !div ? "卷首" : !Trimmed(div->name).empty() ? Trimmed(div->name) : div->fallback;
            if (!HandOver(name, div ? div->line : 0, problem))
                return false;
        }
        return true;
    }

    bool StartInHeader(xmlTextReaderPtr reader, std::string_view name)
    {
        if (name == "title" && Parent() == "titleStmt") {
            m_titles.push_back({{}, AttributeOf(reader, "type"), AttributeOf(reader, "xml:lang"),
                                xmlTextReaderGetParserLineNumber(reader)});
            m_titleCapture = true;
        } else if (name == "char" || name == "glyph") {
            m_glyphId = AttributeOf(reader, "xml:id");
            m_declared.insert(m_glyphId);
            m_bestMapping.clear();
            m_bestRank = 100;
        } else if (name == "mapping" && !m_glyphId.empty()) {
            m_mappingCapture = true;
            m_mappingType = AttributeOf(reader, "type");
            m_mappingText.clear();
        }
        return true;
    }

    void EndInHeader(const std::string& name)
    {
        if (name == "title" && m_titleCapture) {
            m_titleCapture = false;
        } else if (name == "mapping" && m_mappingCapture) {
            m_mappingCapture = false;
            const int rank = MappingRank(m_mappingType);
            std::string value;
            AppendText(m_mappingText, value);
            value = MappedCharacter(value);
            if (rank >= 0 && rank < m_bestRank && !value.empty() && value != " ") {
                m_bestRank = rank;
                m_bestMapping = value;
            }
        } else if ((name == "char" || name == "glyph") && !m_glyphId.empty()) {
            if (!m_bestMapping.empty())
                m_mappings[m_glyphId] = m_bestMapping;
            m_glyphId.clear();
        }
    }

    void StartGlyph(xmlTextReaderPtr reader)
    {
        std::string ref = AttributeOf(reader, "ref");
        if (ref.starts_with("#"))
            ref.erase(0, 1);
        const auto found = m_mappings.find(ref);
        if (found != m_mappings.end()) {
            AddText(found->second);
            m_glyphs.push_back(true);
            m_skip = 1;  // the mapped character replaces the element's own text
            return;
        }
        // A reference to no declared character keeps the g's own text (or
        // the placeholder) as a declared one without a mapping does, but
        // says so: the file is missing part of its charDecl.
        if (!m_declared.contains(ref) && m_unknownWarned.insert(ref).second)
            Warn(m_problems, "unknown-character", static_cast<int>(xmlGetLineNo(xmlTextReaderCurrentNode(reader))),
                 "g ref=\"#" + ref + "\" names no char or glyph of the charDecl; its own text or 〓 stands for it");
        m_glyphs.push_back(false);
    }

    TeiWork& m_work;
    const TeiVolumeSink& m_sink;
    const TeiOptions& m_options;
    const BackNotes& m_backNotes;
    Problems& m_problems;
    std::set<std::string> m_declared, m_unknownWarned;  // char/glyph ids; refs warned about
    TeiVolume m_volume;
    std::unique_ptr<VolumeTextBuilder> m_builder;
    std::vector<std::string> m_stack;
    std::vector<bool> m_glyphs;  // per open g: whether it has given text
    std::map<std::string, std::string> m_mappings;
    std::vector<Title> m_titles;
    std::vector<DivStart> m_divs;  // top-level divs, while no juan marker was seen
    std::string m_glyphId, m_bestMapping, m_mappingType, m_mappingText, m_scratch;
    std::string m_lastPage, m_juanHead, m_firstJuanHead;
    int m_bestRank = 100, m_skip = 0, m_divDepth = 0, m_divCount = 0, m_noteDepth = 0;
    int m_juanNumber = 0, m_juanLine = 0, m_firstJuanLine = 0;
    std::size_t m_juanOpenDepth = 0, m_juanAb = 0;
    bool m_inHeader = false, m_titleCapture = false, m_mappingCapture = false, m_headCapture = false;
    bool m_juanMode = false, m_juanHeadCapture = false, m_textSinceMarker = false, m_anyPage = false;
    bool m_anyVolume = false, m_titleChosen = false;
};

// The notes of <back> that point at an anchor of the text (target="#id"),
// by that id, read in a pass of their own before the text.
bool CollectBackNotes(const std::filesystem::path& file, BackNotes& notes)
{
    std::unique_ptr<xmlTextReader, ReaderDeleter> reader(
        xmlReaderForFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOWARNING |
                                                    XML_PARSE_NOERROR));
    if (!reader)
        return false;
    int backDepth = 0, noteDepth = 0;
    std::string target, text;
    while (xmlTextReaderRead(reader.get()) == 1) {
        const int type = xmlTextReaderNodeType(reader.get());
        const char* local = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader.get()));
        const std::string_view name = local ? local : "";
        if (type == XML_READER_TYPE_ELEMENT && !xmlTextReaderIsEmptyElement(reader.get())) {
            if (name == "back" || backDepth > 0)
                ++backDepth;
            if (backDepth > 0 && name == "note" && noteDepth++ == 0) {
                target = AttributeOf(reader.get(), "target");
                text.clear();
            }
        } else if (type == XML_READER_TYPE_END_ELEMENT && backDepth > 0) {
            --backDepth;
            if (name == "note" && noteDepth > 0 && --noteDepth == 0 && target.starts_with("#")) {
                std::string clean;
                AppendText(text, clean);
                if (!clean.empty() && clean != " ")
                    notes[target.substr(1)].push_back(clean);
            }
        } else if ((type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA) && noteDepth > 0) {
            const char* value = reinterpret_cast<const char*>(xmlTextReaderConstValue(reader.get()));
            if (value)
                text += value;
        }
    }
    return true;
}

} // namespace

bool ReadTeiFile(const std::filesystem::path& file, const TeiOptions& options, TeiWork& work,
                 const TeiVolumeSink& sink, Problems& problems, std::string& problem)
{
    work = {};
    xmlSetExternalEntityLoader(RefuseExternal);
    BackNotes backNotes;
    if (options.notesAsAnnotations)
        CollectBackNotes(file, backNotes);
    std::unique_ptr<xmlTextReader, ReaderDeleter> reader(
        xmlReaderForFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOWARNING));
    if (!reader) {
        Fail(problems, "cannot-read", 0, "cannot read the file");
        return false;
    }
    ErrorState errors;
    xmlTextReaderSetStructuredErrorHandler(reader.get(), OnError, &errors);
    TeiReader tei(work, sink, options, backNotes, problems);
    int status;
    while ((status = xmlTextReaderRead(reader.get())) == 1) {
        const int type = xmlTextReaderNodeType(reader.get());
        const char* local = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader.get()));
        const std::string_view name = local ? local : "";
        if (type == XML_READER_TYPE_ELEMENT) {
            const bool empty = xmlTextReaderIsEmptyElement(reader.get()) == 1;
            if (!tei.Start(reader.get(), name, problem))
                return false;
            if (empty)
                tei.End();
        } else if (type == XML_READER_TYPE_END_ELEMENT) {
            tei.End();
        } else if (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
                   type == XML_READER_TYPE_WHITESPACE || type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE) {
            const char* value = reinterpret_cast<const char*>(xmlTextReaderConstValue(reader.get()));
            if (value)
                tei.Text(value);
        }
    }
    if (status != 0 || !errors.message.empty()) {
        Fail(problems, "malformed-xml", errors.line, errors.message.empty() ? "malformed XML" : errors.message);
        return false;
    }
    return tei.Finish(problems, problem);
}

} // namespace vesk::import
