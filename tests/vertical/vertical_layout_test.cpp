// The vertical layout: reading text out of stored and hit pages, and the
// columns it is set in (breaks, two-line notes, line-breaking rules, anchors).
#include "textstore/code_converter.h"
#include "textstore/hit_page.h"
#include "vertical/page_text.h"
#include "vertical/vertical_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace vesk::vertical {
namespace {

const std::string kNoteOpen = "<font size=-1 color=\"#993366\">";

std::string StoredPage(const std::string& cell)
{
    return "<html><head><title>題</title></head><body><table><tr>\n<TD></TD>\n<TD valign=\"top\">\n" + cell +
           "\n</TD></tr></table></body></html>";
}

std::string Utf8(std::u32string_view text)
{
    std::string out;
    for (char32_t c : text)
        AppendUtf8(c, out);
    return out;
}

// The columns as text, right to left, joined by " / ": "_" for an empty
// cell, "." for an empty half, "(right|left)" for a stretch of two-line
// note, "(x)" for a centred one, "^" before a character hung below the end.
std::string Picture(const PageText& page, const Layout& layout)
{
    std::u32string out;
    for (std::uint32_t column = 0; column < layout.columns; ++column) {
        if (column > 0)
            out += U" / ";
        std::uint32_t at = 0;
        const std::uint32_t end = layout.firstCell[column + 1];
        for (std::uint32_t i = layout.firstCell[column]; i < end;) {
            const Cell& cell = layout.cells[i];
            out.append((cell.top - std::min(at, cell.top)) / 2, U'_');
            if ((cell.top - std::min(at, cell.top)) % 2)
                out += U'.';
            if (cell.top >= layout.unitsPerColumn)
                out += U'^';
            if (cell.place == CellPlace::Full) {
                out += page.text[cell.text];
                at = cell.top + 2;
                ++i;
            } else if (cell.place == CellPlace::Centre) {
                out += U'(';
                out += page.text[cell.text];
                out += U')';
                at = cell.top + 1;
                ++i;
            } else {
                std::u32string right;
                std::u32string left;
                std::uint32_t rows = 0;
                for (; i < end && (layout.cells[i].place == CellPlace::Right || layout.cells[i].place == CellPlace::Left);
                     ++i) {
                    const Cell& note = layout.cells[i];
                    (note.place == CellPlace::Right ? right : left) += page.text[note.text];
                    rows = std::max(rows, note.top - cell.top + 1);
                }
                out += U"(" + right + U"|" + left + U")";
                at = cell.top + rows;
            }
        }
    }
    return Utf8(out);
}

struct LayoutCase {
    const char* name;
    std::string cell;
    std::uint32_t cellsPerColumn;
    const char* picture;
};

TEST(VerticalLayout, ColumnsOfCells)
{
    const LayoutCase cases[] = {
        {"paragraph indented, broken at the column's end", "<p>一二三四五六七</p>", 4, "_一二三 / 四五六七"},
        {"heading in a column of its own", "<h4>帝京篇</h4><p>秦川</p>", 4, "帝京篇 / _秦川"},
        {"loose text and a line break", "一二<br>三四五", 2, "一二 / 三四 / 五"},
        {"note of even length", "<p>甲" + kNoteOpen + "一二三四</font>乙</p>", 6, "_甲(一二|三四)乙"},
        {"note of odd length: the right line is one longer", "<p>甲" + kNoteOpen + "一二三四五</font>乙</p>", 6,
         "_甲(一二三|四五)乙"},
        {"note across two columns", "<p>甲" + kNoteOpen + "一二三四五六七八九十</font></p>", 3,
         "_甲(一二|三四) / (五六七|八九十)"},
        {"one-character note centred", "甲" + kNoteOpen + "注</font>乙", 4, "甲(注)乙"},
        {"a note alone in a paragraph", "<p>" + kNoteOpen + "一二三</font></p>", 4, "_(一二|三)"},
        {"stop hangs below a full column", "一二三。四", 3, "一二三^。 / 四"},
        {"a second stop takes the character before along", "一二三四。」五", 4, "一二三 / 四。」五"},
        {"a run of stops never empties a column", "一。」』", 2, "一。^」 / 』"},
        {"opening bracket moves to the next column", "一二「三」", 3, "一二 / 「三」"},
        {"opening bracket at a block's end stays", "一二「", 3, "一二「"},
    };
    for (const LayoutCase& c : cases) {
        const PageText page = ReadPageText(StoredPage(c.cell));
        EXPECT_EQ(Picture(page, LayOut(page, c.cellsPerColumn)), c.picture) << c.name;
    }
}

TEST(VerticalLayout, EveryCharacterHasOneCellAndColumnsIndexTheirCells)
{
    std::string cell = "<h4>題　作者</h4>";
    for (int i = 0; i < 40; ++i)
        cell += "<p>秦川雄帝宅，函谷壯皇居。" + kNoteOpen + "注文一二三四五六七</font>「引」</p>";
    const PageText page = ReadPageText(StoredPage(cell));
    const Layout layout = LayOut(page, 7);
    ASSERT_EQ(layout.firstCell.size(), layout.columns + 1);
    EXPECT_EQ(layout.firstCell.back(), layout.cells.size());
    std::size_t laidOut = 0;
    for (std::size_t i = 0; i < page.text.size(); ++i) {
        const std::int32_t cellIndex = layout.cellOfText[i];
        if (page.text[i] == U'\n') {
            EXPECT_EQ(cellIndex, -1);
            continue;
        }
        ASSERT_GE(cellIndex, 0) << i;
        EXPECT_EQ(layout.cells[static_cast<std::size_t>(cellIndex)].text, i);
        ++laidOut;
    }
    EXPECT_EQ(laidOut, layout.cells.size());
    for (std::uint32_t column = 0; column < layout.columns; ++column) {
        for (std::uint32_t i = layout.firstCell[column]; i < layout.firstCell[column + 1]; ++i) {
            EXPECT_EQ(layout.cells[i].column, column);
            // Nothing but one hung character passes the column's end.
            EXPECT_LE(layout.cells[i].top, layout.unitsPerColumn);
        }
    }
}

TEST(PageText, KindsBlocksAndCharacters)
{
    const PageText page = ReadPageText(StoredPage(
        "<h4>題　A &amp; B</h4>\n<p>\n 甲&#x20000;乙" + kNoteOpen + "注</font>\n</p>\n<p></p>\n<p>丙\xff</p>"));
    EXPECT_EQ(Utf8(page.text), "題　A & B\n甲\xf0\xa0\x80\x80乙注\n丙\xef\xbf\xbd");
    ASSERT_EQ(page.blocks.size(), 3u);
    EXPECT_EQ(page.blocks[0].kind, BlockKind::Heading);
    EXPECT_EQ(page.blocks[1].kind, BlockKind::Paragraph);
    EXPECT_EQ(page.styles[0].kind, CharKind::Heading);
    EXPECT_EQ(page.styles[page.blocks[1].begin].kind, CharKind::Main);
    EXPECT_EQ(page.styles[page.blocks[1].end - 1].kind, CharKind::Note);
    EXPECT_TRUE(ReadPageText("").text.empty());
    EXPECT_TRUE(ReadPageText("<title>only a title</title>").blocks.empty());
}

TEST(PageText, DamagedMarkupGivesPlainText)
{
    struct Case {
        const char* name;
        std::string cell;
        const char* text;
    };
    const Case cases[] = {
        {"a note never closed runs to the cell's end", "<p>甲" + kNoteOpen + "注</p><p>乙", "甲注\n乙"},
        {"a tag left open at the end is dropped", "<p>甲<b style", "甲"},
        {"a closing tag without its opening", "</b></h4></font>甲", "甲"},
        {"references out of range become U+FFFD", "&#0;&#x110000;&#xD800;&#65;&bogus;", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"
                                                                                         "A&bogus;"},
        {"an anchor that is no number", "<a name=\"x1\"></a><a name=\"99999999999\"></a>甲", "甲"},
    };
    for (const Case& c : cases) {
        const PageText page = ReadPageText(StoredPage(c.cell));
        EXPECT_EQ(Utf8(page.text), c.text) << c.name;
        EXPECT_EQ(page.styles.size(), page.text.size()) << c.name;
        EXPECT_TRUE(page.anchors.empty()) << c.name;
    }
}

TEST(PageText, AnAnchorAfterTheLastBlockStandsAtTheTextsEnd)
{
    const PageText page = ReadPageText(StoredPage("<p>甲乙</p><a name=\"3\"></a>"));
    ASSERT_EQ(page.anchors.size(), 1u);
    EXPECT_EQ(page.anchors[0].position, page.text.size());
    const Layout layout = LayOut(page, 4);
    EXPECT_EQ(layout.ColumnOfAnchor(page, 3), static_cast<std::int32_t>(layout.columns) - 1);
}

TEST(PageText, HitsAndAnchorsOfAHitPage)
{
    const std::string stored = StoredPage("<h4>月夜</h4><p>明月松間照，" + kNoteOpen +
                                          "明月，月也</font>清泉石上流。</p><p>舉頭望明月</p>");
    for (const auto& [target, hits] : {std::pair{kTargetWhole, 3}, {kTargetMain, 2}, {kTargetAnnotations, 1}}) {
        std::string hitPage;
        const std::int32_t anchors = GenerateHitPage(stored, 1, u"明月", target, hitPage);
        ASSERT_EQ(anchors, hits);
        const PageText page = ReadPageText(hitPage);
        std::string marked;
        for (std::size_t i = 0; i < page.text.size(); ++i) {
            if (page.styles[i].hit)
                marked += Utf8(page.text.substr(i, 1));
        }
        std::string expected;
        for (int h = 0; h < hits; ++h)
            expected += "明月";
        EXPECT_EQ(marked, expected) << target;
        ASSERT_EQ(page.anchors.size(), static_cast<std::size_t>(hits));
        // Each anchor stands on the first character of its hit.
        const Layout layout = LayOut(page, 4);
        for (const Anchor& anchor : page.anchors) {
            EXPECT_EQ(page.text.substr(anchor.position, 2), U"明月");
            EXPECT_TRUE(page.styles[anchor.position].hit);
            const std::int32_t cell = layout.CellAtOrAfter(anchor.position);
            ASSERT_GE(cell, 0);
            EXPECT_EQ(layout.ColumnOfAnchor(page, anchor.number),
                      static_cast<std::int32_t>(layout.cells[static_cast<std::size_t>(cell)].column));
        }
    }
    const PageText page = ReadPageText(StoredPage("<p>甲</p>"));
    EXPECT_EQ(LayOut(page, 4).ColumnOfAnchor(page, 0), -1);
}

} // namespace
} // namespace vesk::vertical
