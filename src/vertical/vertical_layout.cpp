#include "vertical/vertical_layout.h"

#include "vertical/vertical_forms.h"

#include <algorithm>

namespace vesk::vertical {
namespace {

class Placer {
public:
    Placer(const PageText& page, std::uint32_t cellsPerColumn) : m_page(page)
    {
        m_layout.unitsPerColumn = 2 * std::max<std::uint32_t>(cellsPerColumn, 2);
        m_layout.cellOfText.assign(page.text.size(), -1);
        m_layout.cells.reserve(page.text.size());
    }

    Layout Run()
    {
        bool first = true;
        for (const Block& block : m_page.blocks) {
            if (!first)
                NewColumn();
            first = false;
            if (block.kind == BlockKind::Paragraph)
                m_top = 2;
            for (std::size_t i = block.begin; i < block.end;) {
                if (m_page.styles[i].kind == CharKind::Note) {
                    std::size_t end = i;
                    while (end < block.end && m_page.styles[end].kind == CharKind::Note)
                        ++end;
                    PlaceNote(i, end);
                    i = end;
                } else {
                    PlaceMain(i, i + 1 < block.end);
                    ++i;
                }
            }
        }
        m_layout.columns = m_layout.cells.empty() ? 0 : m_column + 1;
        m_layout.firstCell.assign(m_layout.columns + 1, 0);
        std::size_t cell = 0;
        for (std::uint32_t column = 0; column <= m_layout.columns; ++column) {
            while (cell < m_layout.cells.size() && m_layout.cells[cell].column < column)
                ++cell;
            m_layout.firstCell[column] = static_cast<std::uint32_t>(cell);
        }
        return std::move(m_layout);
    }

private:
    std::uint32_t Units() const { return m_layout.unitsPerColumn; }

    void NewColumn()
    {
        ++m_column;
        m_top = 0;
        m_hung = false;
    }

    void Put(std::size_t text, std::uint32_t top, CellPlace place)
    {
        m_layout.cellOfText[text] = static_cast<std::int32_t>(m_layout.cells.size());
        m_layout.cells.push_back({m_column, top, place, static_cast<std::uint32_t>(text)});
    }

    void PlaceMain(std::size_t text, bool more)
    {
        const char32_t c = m_page.text[text];
        if (m_top + 2 > Units()) {
            // A stop or closing bracket hangs below a full column rather
            // than open the next one.
            if (IsNoHead(c) && !m_hung && m_top <= Units()) {
                Put(text, m_top, CellPlace::Full);
                m_top += 2;
                m_hung = true;
                return;
            }
            if (IsNoHead(c) && PushOut())
                return PlaceMain(text, more);
            NewColumn();
        } else if (more && m_top + 2 == Units() && m_top > 0 && IsNoFoot(c)) {
            NewColumn();
        }
        Put(text, m_top, CellPlace::Full);
        m_top += 2;
    }

    // A second stop cannot hang: the characters it would follow go to the
    // next column with it, back to the first that is not a stop (at most
    // three, and never a whole column). False when that cannot be done.
    bool PushOut()
    {
        std::vector<Cell>& cells = m_layout.cells;
        std::size_t keep = cells.size();
        for (int taken = 0; taken < 3; ++taken) {
            if (keep == 0 || cells[keep - 1].column != m_column || cells[keep - 1].place != CellPlace::Full ||
                cells[keep - 1].top == 0)
                return false;
            --keep;
            if (!IsNoHead(m_page.text[cells[keep].text]))
                break;
            if (taken == 2)
                return false;
        }
        std::vector<std::size_t> moved;
        for (std::size_t i = keep; i < cells.size(); ++i)
            moved.push_back(cells[i].text);
        cells.resize(keep);
        NewColumn();
        for (std::size_t text : moved) {
            Put(text, m_top, CellPlace::Full);
            m_top += 2;
        }
        return true;
    }

    void PlaceNote(std::size_t begin, std::size_t end)
    {
        while (begin < end) {
            if (m_top >= Units())
                NewColumn();
            const std::size_t left = end - begin;
            if (left == 1) {
                Put(begin, m_top, CellPlace::Centre);
                m_top += 1;
                return;
            }
            const std::size_t room = Units() - m_top;
            // Rows in this column: half of what is left, rounded up, or all
            // the room there is; the right line is filled first.
            const std::size_t rows = std::min((left + 1) / 2, room);
            const std::size_t taken = std::min(left, 2 * rows);
            const std::size_t rightCount = std::min(rows, taken);
            for (std::size_t k = 0; k < taken; ++k) {
                const bool right = k < rightCount;
                const std::uint32_t row = static_cast<std::uint32_t>(right ? k : k - rightCount);
                Put(begin + k, m_top + row, right ? CellPlace::Right : CellPlace::Left);
            }
            m_top += static_cast<std::uint32_t>(rows);
            begin += taken;
        }
    }

    const PageText& m_page;
    Layout m_layout;
    std::uint32_t m_column = 0;
    std::uint32_t m_top = 0;
    bool m_hung = false;
};

} // namespace

std::int32_t Layout::CellAtOrAfter(std::size_t position) const
{
    for (std::size_t i = position; i < cellOfText.size(); ++i) {
        if (cellOfText[i] >= 0)
            return cellOfText[i];
    }
    return -1;
}

std::int32_t Layout::ColumnOfAnchor(const PageText& page, std::int32_t number) const
{
    for (const Anchor& anchor : page.anchors) {
        if (anchor.number != number)
            continue;
        std::int32_t cell = CellAtOrAfter(anchor.position);
        if (cell < 0 && !cells.empty())
            cell = static_cast<std::int32_t>(cells.size() - 1);
        return cell < 0 ? -1 : static_cast<std::int32_t>(cells[static_cast<std::size_t>(cell)].column);
    }
    return -1;
}

Layout LayOut(const PageText& page, std::uint32_t cellsPerColumn)
{
    return Placer(page, cellsPerColumn).Run();
}

} // namespace vesk::vertical
