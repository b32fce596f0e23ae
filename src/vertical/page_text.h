#pragma once
// The reading text of a page as the vertical layout sees it: the characters
// of the page's cells in order, each with its kind (main text, note,
// heading) and whether a search hit covers it, cut into blocks (a heading,
// a paragraph, a run of loose text), with the anchors of the hit page at
// their characters. It is read from the same page bytes the horizontal view
// shows, so the hits and anchors are exactly the ones written there.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::vertical {

enum class CharKind : std::uint8_t {
    Main = 0,
    Note = 1,    // an annotation, set as a two-line note
    Heading = 2, // the text of a heading
};

struct CharStyle {
    CharKind kind = CharKind::Main;
    bool hit = false;
};

enum class BlockKind : std::uint8_t {
    Loose = 0,     // text outside any paragraph or heading
    Paragraph = 1, // starts a new column, indented by one cell
    Heading = 2,   // a column of its own
};

// [begin, end) in PageText::text.
struct Block {
    std::size_t begin = 0;
    std::size_t end = 0;
    BlockKind kind = BlockKind::Loose;
};

// An anchor ("<a name=...>") and the text position it stands before.
struct Anchor {
    std::int32_t number = 0;
    std::size_t position = 0;
};

struct PageText {
    // The characters; consecutive blocks are joined by one '\n', which has
    // a style but no cell in the layout. This is also the text copied.
    std::u32string text;
    std::vector<CharStyle> styles; // one per character of text
    std::vector<Block> blocks;     // in text order, never empty ones
    std::vector<Anchor> anchors;   // in text order
};

// Reads the page's two cells (the title is not shown). Tags other than
// paragraphs, headings, line breaks, notes, hit marks and anchors are
// dropped; character references and the usual named entities are decoded,
// and bytes that are not UTF-8 become U+FFFD. Runs of white space outside
// the text collapse as a browser collapses them. Never fails.
PageText ReadPageText(std::string_view pageBytes);

// The characters [begin, end) of page as a text of their own: blocks cut to
// the stretch, no anchors. Positions past the end are clamped.
PageText Excerpt(const PageText& page, std::size_t begin, std::size_t end);

// Named anchors in a hit page are four-digit numbers; false when name is
// not one (then number is left alone).
bool ParseAnchorName(std::string_view name, std::int32_t& number);

} // namespace vesk::vertical
