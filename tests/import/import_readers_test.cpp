// The importer's stages on text given here: where pages break in text with
// and without line ends, bracket notes that do not balance, and the
// Kanripo reader's markup (headings, tables, page markers).
#include "import/kanripo_catalog.h"
#include "import/kanripo_format.h"
#include "import/paginate.h"
#include "import/tei_format.h"
#include "import/text_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace vesk::import {
namespace {

std::string Repeat(std::string_view piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

std::size_t CodePoints(std::string_view text)
{
    std::size_t n = 0;
    for (const char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The characters of each page's text cell, tags left out.
std::vector<std::string> PageTexts(const VolumeText& volume, std::uint32_t pageChars)
{
    PaginateOptions options;
    options.pageChars = pageChars;
    std::vector<std::string> pages;
    std::uint32_t split = 0;
    Paginate(volume, options, [&](PageOut&& page) {
        const std::size_t cell = page.html.find("<TD valign=\"top\">");
        const std::string inner = page.html.substr(cell, page.html.find("</TD>", cell) - cell);
        pages.push_back(std::regex_replace(inner, std::regex("<[^>]*>|\n"), ""));
    }, split);
    return pages;
}

VolumeText ReadText(std::string_view text, Problems& problems)
{
    TextFormatOptions options;
    options.noteBrackets = {{"（", "）"}, {"〔", "〕"}};
    VolumeText volume;
    EXPECT_TRUE(ReadTextVolume(text, options, volume, problems));
    return volume;
}

TEST(Paginate, LongLinesBreakAtASentenceEndWithinATenthOrAtTheLimit)
{
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::size_t> pageChars;  // characters on each page
    };
    const std::string plain = "天地玄黃宇宙洪荒日月";  // 10 characters, no sentence end
    const std::vector<Case> cases = {
        {"no line ends, no punctuation: at the limit", Repeat(plain, 250), {1000, 1000, 500}},
        {"a sentence end within the tenth", Repeat(plain, 104) + "。" + Repeat(plain, 100), {1041, 1000}},
        {"closing quotes stay with their sentence", Repeat(plain, 102) + "。」" + Repeat(plain, 10), {1022, 100}},
        {"a sentence end beyond the tenth", Repeat(plain, 115) + "！" + Repeat(plain, 10), {1000, 251}},
        {"line ends within the tenth end the page", Repeat(Repeat(plain, 3) + "\n", 40), {1020, 180}},
    };
    for (const Case& c : cases) {
        Problems problems;
        const std::vector<std::string> pages = PageTexts(ReadText(c.text, problems), 1000);
        std::vector<std::size_t> sizes;
        for (const std::string& page : pages)
            sizes.push_back(CodePoints(page));
        EXPECT_EQ(sizes, c.pageChars) << c.what;
        std::string joined;
        for (const std::string& page : pages)
            joined += page;
        std::string expected = c.text;
        std::erase(expected, '\n');
        EXPECT_EQ(joined, expected) << c.what << ": no character lost or doubled";
        EXPECT_TRUE(problems.empty()) << c.what;
    }
}

TEST(Paginate, NotesCountAndAPageNeverPassesATenthOverTheLimit)
{
    // Notes between text runs: the limit is passed at a run's start.
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "天地玄黃宇宙洪荒日月盈昃辰宿列張（寒來暑往）";
    Problems problems;
    const std::vector<std::string> pages = PageTexts(ReadText(text, problems), 100);
    ASSERT_GT(pages.size(), 10u);
    for (const std::string& page : pages)
        EXPECT_LE(CodePoints(page), 110u) << page;
}

TEST(NoteBrackets, UnbalancedBracketsAreWarningsAndStayText)
{
    struct Case {
        std::string text;
        std::string message;
        int line;
        std::string page;  // the first page's cell without tags
        bool noteFound;    // whether any note is left
    };
    const std::vector<Case> cases = {
        {"子曰學而）時習之\n", "\"）\" without an opening bracket; kept as text", 1, "子曰學而）時習之", false},
        {"子曰（學而〕時習之）不亦說乎\n", "\"〕\" closes \"（\" of line 1; kept as text", 1,
         "子曰（學而〕時習之）不亦說乎", true},
        {"子曰\n（學而時習之\n\n不亦說乎\n", "\"（\" is not closed before the paragraph ends; kept as text", 2,
         "子曰（學而時習之不亦說乎", false},
    };
    for (const Case& c : cases) {
        Problems problems;
        const VolumeText volume = ReadText(c.text, problems);
        ASSERT_EQ(problems.size(), 1u) << c.text;
        EXPECT_EQ(problems[0].severity, Severity::Warning);
        EXPECT_EQ(problems[0].kind, "unbalanced-bracket");
        EXPECT_EQ(problems[0].message, c.message);
        EXPECT_EQ(problems[0].line, c.line);
        const std::vector<std::string> pages = PageTexts(volume, 1000);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0], c.page);
        const bool anyNote = std::ranges::any_of(volume.tokens, [](const Token& t) { return t.kind == TokenKind::Note; });
        EXPECT_EQ(anyNote, c.noteFound) << c.text;
    }
}

TEST(TextFormat, EmptyFilesAreAWarningAndGiveNoVolume)
{
    for (const char* text : {"", "\n\n　\n", "\t \r\n"}) {
        Problems problems;
        const VolumeText volume = ReadText(text, problems);
        EXPECT_FALSE(volume.hasText);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].kind, "empty-file");
        EXPECT_EQ(problems[0].severity, Severity::Warning);
    }
}

TEST(TextFormat, APageBreakPatternThatFailsNamesTheLineAndPattern)
{
    TextFormatOptions options;
    std::string why;
    ASSERT_TRUE(PageBreakPattern::Compile("^(.|x)*頁$", options.pageBreak, why)) << why;
    // The standard library's matcher ran out of stack on this line; PCRE2
    // answers (a match, a miss or a limit), never crashes.
    const std::string text = "第一行\n" + Repeat("天", 10000) + "頁\n" + Repeat("地", 200000) + "\n";
    VolumeText volume;
    Problems problems;
    const bool ok = ReadTextVolume(text, options, volume, problems);
    if (!ok) {
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].kind, "page-break-pattern");
        EXPECT_EQ(problems[0].severity, Severity::Error);
        EXPECT_GE(problems[0].line, 2);
        EXPECT_NE(problems[0].message.find("^(.|x)*頁$"), std::string::npos);
    } else {
        EXPECT_TRUE(volume.hasPageBreaks);
    }

    // A catastrophic pattern on a line it cannot match within the limits.
    ASSERT_TRUE(PageBreakPattern::Compile("^(a+)+$", options.pageBreak, why));
    problems.clear();
    EXPECT_FALSE(ReadTextVolume("頁\n" + std::string(40, 'a') + "b\n", options, volume, problems));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].line, 2);
    EXPECT_NE(problems[0].message.find("--page-break \"^(a+)+$\" failed on this line"), std::string::npos)
        << problems[0].message;

    EXPECT_FALSE(PageBreakPattern::Compile("(", options.pageBreak, why));
    EXPECT_NE(why.find("offset 1"), std::string::npos) << why;
}

TEST(KanripoFormat, HeadingsTablesAndPageMarkers)
{
    const std::string text =
        "#+TITLE: 孟子\n"
        "#+PROPERTY: JUAN 0\n"
        "# src: MENG 1A01\n"
        "<pb:KR1h0001_tls_001-1a>¶\n"
        "** 1 《梁惠王上》¶\n"
        "孟子見梁惠王。¶\n"
        "| 甲子 | 乙丑 |¶\n"
        "|---+---|\n"
        "| 丙寅 | 丁卯 |\n"
        "王曰叟不遠千里而來<pb:KR1h0001_tls_001-1b ¶\n"
        "亦將有以利吾國乎¶\n";
    VolumeText volume;
    KanripoHeader header;
    Problems problems;
    ASSERT_TRUE(ReadKanripoVolume(text, volume, header, problems));
    EXPECT_EQ(header.title, "孟子");
    EXPECT_EQ(header.juan, "0");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].kind, "bad-page-marker");
    EXPECT_EQ(problems[0].line, 10);

    std::vector<std::string> blocks;
    for (const Token& token : volume.tokens) {
        if (token.kind == TokenKind::HeadingStart || token.kind == TokenKind::ParagraphStart)
            blocks.emplace_back(token.kind == TokenKind::HeadingStart ? "h:" : "p:");
        else if (token.kind == TokenKind::Text)
            blocks.back() += volume.TextOf(token);
    }
    EXPECT_EQ(blocks, (std::vector<std::string>{"h:1 《梁惠王上》", "p:孟子見梁惠王。", "p:甲子", "p:乙丑", "p:丙寅",
                                                "p:丁卯", "p:王曰叟不遠千里而來亦將有以利吾國乎"}));
    // Comment and property lines are never text.
    for (const Token& token : volume.tokens)
        EXPECT_EQ(volume.TextOf(token).find("src"), std::string_view::npos);
}

TEST(KanripoFormat, AFileWithOnlyAHeaderIsAWarning)
{
    VolumeText volume;
    KanripoHeader header;
    Problems problems;
    EXPECT_TRUE(ReadKanripoVolume("#+TITLE: 論語\n#+PROPERTY: JUAN 1\n\n", volume, header, problems));
    EXPECT_FALSE(volume.hasText);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].kind, "empty-file");
}

// What a TEI file became: the work's name and each volume's name, page
// names, main text and annotation text.
struct TeiResult {
    std::string title;
    std::vector<std::string> volumes;
    std::vector<std::vector<std::string>> pages;
    std::vector<std::string> main, notes;
};

TeiResult ReadTei(const std::string& file, bool notesAsAnnotations)
{
    TeiResult result;
    TeiOptions options;
    options.notesAsAnnotations = notesAsAnnotations;
    TeiWork work;
    Problems problems;
    std::string sinkProblem;
    const TeiVolumeSink sink = [&](TeiVolume&& volume, const TeiWork& w, std::string&) {
        result.title = w.title;
        result.volumes.push_back(volume.name);
        result.pages.emplace_back();
        result.main.emplace_back();
        result.notes.emplace_back();
        for (const Token& token : volume.text.tokens) {
            if (token.kind == TokenKind::PageBreak)
                result.pages.back().emplace_back(volume.text.TextOf(token));
            else if (token.kind == TokenKind::Text)
                result.main.back() += volume.text.TextOf(token);
            else if (token.kind == TokenKind::Note)
                result.notes.back() += volume.text.TextOf(token);
        }
        return true;
    };
    EXPECT_TRUE(ReadTeiFile(std::string(VESK_FIXTURES_DIR) + "/import/tei-canon/" + file, options, work, sink,
                            problems, sinkProblem));
    EXPECT_TRUE(problems.empty());
    return result;
}

std::size_t Count(std::string_view text, std::string_view piece)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

TEST(TeiFormat, TheFullEditionComesInByJuanWithoutItsApparatus)
{
    const TeiResult tei = ReadTei("X01n0001.xml", false);
    EXPECT_EQ(tei.title, "學道經");  // the Chinese title without the collection and number
    EXPECT_EQ(tei.volumes, (std::vector<std::string>{"卷第一", "卷第二"}));
    ASSERT_EQ(tei.main.size(), 2u);
    EXPECT_EQ(tei.pages[0], std::vector<std::string>{"0001a"});
    EXPECT_EQ(tei.pages[1], (std::vector<std::string>{"0002a", "0002b"}));
    const std::string& first = tei.main[0];
    // The preface before the juan marker belongs to the first juan; its contents entry is no text.
    EXPECT_EQ(Count(first, "學道經序"), 1u) << first;
    EXPECT_NE(first.find("不亦悅乎有朋自遠方來"), std::string::npos) << "gaiji by its unicode mapping, lb joined";
    EXPECT_NE(first.find("甲乙丙丁戊辛壬子丑〓寅"), std::string::npos) << first;
    for (const char* never : {"己庚", "癸", "校註", "朋宋本作友", "悅樂", "Test Canon"})
        EXPECT_EQ(first.find(never) + tei.main[1].find(never) + tei.notes[0].find(never),
                  3 * std::string::npos) << never;
    EXPECT_EQ(tei.notes[0], "同門曰朋");
}

TEST(TeiFormat, NotesOfTheBackAndReadingsBecomeAnnotationsOnRequest)
{
    const TeiResult tei = ReadTei("X01n0001.xml", true);
    ASSERT_EQ(tei.notes.size(), 2u);
    EXPECT_EQ(tei.notes[0], "朋宋本作友同門曰朋己庚");
    EXPECT_NE(tei.main[0].find("甲乙丙丁戊辛壬"), std::string::npos) << "a reading never runs into the text";
}

TEST(TeiFormat, TheAnalysisEditionTakesTheSubordinateTitleAndAbJuans)
{
    const TeiResult tei = ReadTei("X0002.xml", false);
    EXPECT_EQ(tei.title, "佛說試驗經");
    // 佛說試驗經卷第一 less the work's name; the second heading is the name alone.
    EXPECT_EQ(tei.volumes, (std::vector<std::string>{"卷第一", "卷二"}));
    ASSERT_EQ(tei.main.size(), 2u);
    EXPECT_EQ(tei.main[0].find("試驗經序序曰溫故知新"), 0u) << tei.main[0];
    EXPECT_NE(tei.main[0].find("如是我聞一時佛在某處"), std::string::npos);
    EXPECT_EQ(tei.pages[1], std::vector<std::string>{"0011a"});
    EXPECT_EQ(tei.main[1].find("電子藏經"), std::string::npos);
}

TEST(TeiFormat, AJuanMarkerInsideADivHeadingStartsTheJuan)
{
    const TeiResult tei = ReadTei("X0003.xml", false);
    EXPECT_EQ(tei.title, "標中經");
    EXPECT_EQ(tei.volumes, std::vector<std::string>{"卷一"});
    ASSERT_EQ(tei.main.size(), 1u);
    EXPECT_EQ(tei.main[0], "標中學而時習之");
}

TEST(KanripoCatalog, TextIdsNameTheirPartAndClass)
{
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"KR1a0001", "經部 易類"},   {"KR1h0004", "經部 四書類"}, {"KR2o0012", "史部 史評類"},
        {"KR3l0100", "子部 小說家類"}, {"KR4j0001", "集部 詞曲類"}, {"KR5a0001", "道部 洞真部"},
        {"KR6v0001", "佛部 新編部類"}, {"KR1z0001", "經部"},        {"KR7a0001", std::nullopt},
        {"KR1a00x1", std::nullopt},  {"論語", std::nullopt},       {"KR1", std::nullopt},
    };
    for (const auto& [id, category] : cases)
        EXPECT_EQ(KanripoCategory(id), category) << id;
}

} // namespace
} // namespace vesk::import
