// The vertical layout: any page bytes into ReadPageText, and its text laid
// out in columns of any height.
//
//   input := control |VESK| page
//   control byte 0: cells per column (the layout's lower bound of 2 applies).
//
// Properties: one style per character; blocks in order, never empty, inside
// the text and apart from the separators; anchors inside the text; every
// character but the separators has exactly one cell, the cells lie column
// by column in text order, and only a hung character passes a column's end.
#include "fuzz_input.h"

#include "vertical/page_text.h"
#include "vertical/vertical_layout.h"

#include <cstdio>
#include <cstdlib>

namespace {

using namespace vesk;
using namespace vesk::fuzz;

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "vertical: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string_view> parts = SplitParts(data, size, 2);
    const std::uint32_t cells = parts[0].empty() ? 8 : static_cast<std::uint8_t>(parts[0][0]);
    const vertical::PageText page = vertical::ReadPageText(parts[1]);
    Check(page.styles.size() == page.text.size(), "a style per character");
    std::size_t end = 0;
    for (const vertical::Block& block : page.blocks) {
        Check(block.begin >= end && block.begin < block.end && block.end <= page.text.size(), "blocks in order");
        end = block.end;
    }
    for (const vertical::Anchor& anchor : page.anchors)
        Check(anchor.position <= page.text.size(), "anchors inside the text");

    const vertical::Layout layout = vertical::LayOut(page, cells);
    Check(layout.firstCell.size() == (layout.columns + std::size_t{1}) || layout.cells.empty(), "columns indexed");
    std::size_t laidOut = 0;
    for (std::size_t i = 0; i < page.text.size(); ++i) {
        const std::int32_t cell = layout.cellOfText[i];
        if (cell < 0)
            continue;
        Check(static_cast<std::size_t>(cell) < layout.cells.size(), "cell index in range");
        Check(layout.cells[static_cast<std::size_t>(cell)].text == i, "cell names its character");
        ++laidOut;
    }
    Check(laidOut == layout.cells.size(), "one cell per character");
    for (std::size_t i = 0; i < layout.cells.size(); ++i) {
        const vertical::Cell& cell = layout.cells[i];
        Check(cell.top <= layout.unitsPerColumn, "only a hung character passes the end");
        if (i > 0)
            Check(layout.cells[i - 1].column <= cell.column && layout.cells[i - 1].text < cell.text,
                  "cells in text order");
    }
    for (std::size_t block = 0; block < page.blocks.size(); ++block) {
        for (std::size_t i = page.blocks[block].begin; i < page.blocks[block].end; ++i)
            Check(layout.cellOfText[i] >= 0, "every character of a block laid out");
    }
    for (const vertical::Anchor& anchor : page.anchors) {
        const std::int32_t column = layout.ColumnOfAnchor(page, anchor.number);
        Check(column < static_cast<std::int32_t>(layout.columns), "an anchor's column exists");
    }
    return 0;
}
