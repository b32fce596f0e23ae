#pragma once
// Columns of cells from a page's reading text. A column is measured in
// units of half a cell: a character of the main text takes two units, a
// row of a two-line note one. Blocks start new columns (a paragraph
// indented by one cell); a note is set at its place in two half-size lines,
// its first half in the right line and its second in the left, continuing
// in the next column when it does not fit; a note of one character is
// centred. A closing stop or bracket that would open a column hangs below
// the end of the one before (at most one per column); a second one takes
// the character before the stops along into the next column. An opening
// bracket that would close a column goes to the next one.
#include "vertical/page_text.h"

#include <cstdint>
#include <vector>

namespace vesk::vertical {

enum class CellPlace : std::uint8_t {
    Full = 0,   // a main-text character across the column's width
    Right = 1,  // a note character in the right line
    Left = 2,   // a note character in the left line
    Centre = 3, // a one-character note, half size, centred
};

struct Cell {
    std::uint32_t column = 0; // 0 is the rightmost, the first read
    std::uint32_t top = 0;    // in half-cell units from the column's head
    CellPlace place = CellPlace::Full;
    std::uint32_t text = 0; // index of its character in PageText::text
};

struct Layout {
    std::uint32_t unitsPerColumn = 0;
    std::uint32_t columns = 0;
    std::vector<Cell> cells;              // in text order, hence column by column
    std::vector<std::uint32_t> firstCell; // per column, plus cells.size() at the end
    // Cell index per character of the text; -1 for the block separators.
    std::vector<std::int32_t> cellOfText;

    // The cell of the first laid-out character at or after position; -1 when none.
    std::int32_t CellAtOrAfter(std::size_t position) const;
    // The column that holds anchor number; -1 when the page has no such anchor.
    std::int32_t ColumnOfAnchor(const PageText& page, std::int32_t number) const;
};

// Lays page out in columns of cellsPerColumn cells (at least 2).
Layout LayOut(const PageText& page, std::uint32_t cellsPerColumn);

} // namespace vesk::vertical
