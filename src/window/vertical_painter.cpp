#include "window/vertical_painter.h"

#include "vertical/vertical_forms.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace vesk {
namespace {

using vertical::CellPlace;
using vertical::CharKind;

// The horizontal view's colours of hits and annotations.
const QColor kHitText(Qt::red);
const QColor kHitBack(0xD9, 0xD9, 0xD9);
const QColor kNoteText(0x99, 0x33, 0x66);

double PixelSize(const QFont& font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return QFontMetricsF(font).height();
}

// Whether one of the font's families that is installed has a glyph for c.
// The first family is not enough: where it is missing the font matcher puts
// a Latin font in its place, which lacks the vertical forms that the CJK
// fallback has.
bool FamiliesHave(const QFont& font, char32_t c)
{
    for (const QString& family : font.families()) {
        QFont one(font);
        one.setFamilies({family});
        if (QFontInfo(one).family() == family && QFontMetricsF(one).inFontUcs4(c))
            return true;
    }
    return QFontMetricsF(font).inFontUcs4(c);
}

} // namespace

CVerticalPainter::CVerticalPainter(const QFont& font) : m_font(font), m_bold(font), m_half(font)
{
    m_bold.setBold(true);
    const double size = PixelSize(font);
    m_half.setPixelSize(std::max(1, static_cast<int>(std::lround(size / 2))));
    // A little air between characters, and columns spaced as printed books
    // space them.
    m_cell = std::ceil(size * 1.06);
    m_column = std::ceil(size * 1.8);
}

std::uint32_t CVerticalPainter::CellsPerColumn(double height) const
{
    const double cells = std::floor(height / m_cell) - 1;
    return cells < 2 ? 2 : static_cast<std::uint32_t>(cells);
}

QRectF CVerticalPainter::CellRect(const vertical::Cell& cell, double left, double top) const
{
    const double x = left + (m_column - m_cell) / 2;
    const double y = top + cell.top * m_cell / 2;
    switch (cell.place) {
    case CellPlace::Full: return {x, y, m_cell, m_cell};
    case CellPlace::Right: return {x + m_cell / 2, y, m_cell / 2, m_cell / 2};
    case CellPlace::Left: return {x, y, m_cell / 2, m_cell / 2};
    case CellPlace::Centre: return {x + m_cell / 4, y, m_cell / 2, m_cell / 2};
    }
    return {};
}

const CVerticalPainter::Glyph& CVerticalPainter::GlyphOf(char32_t c) const
{
    const auto found = m_glyphs.find(c);
    if (found != m_glyphs.end())
        return found->second;
    Glyph glyph;
    const char32_t form = vertical::VerticalForm(c);
    if (form != 0 && FamiliesHave(m_font, form)) {
        glyph.text = QString::fromUcs4(&form, 1);
    } else {
        glyph.text = QString::fromUcs4(&c, 1);
        if (vertical::IsCornerPunctuation(c))
            glyph.pose = Pose::Corner;
        else if (vertical::IsTurned(c))
            glyph.pose = Pose::Turned;
    }
    return m_glyphs.emplace(c, std::move(glyph)).first->second;
}

void CVerticalPainter::DrawGlyph(QPainter& painter, const Glyph& glyph, const QRectF& box) const
{
    switch (glyph.pose) {
    case Pose::Upright:
        painter.drawText(box, Qt::AlignCenter, glyph.text);
        break;
    case Pose::Corner:
        // A horizontal stop sits at the bottom left of its box; in vertical
        // text it belongs at the top right.
        painter.drawText(box.translated(box.width() * 0.55, -box.height() * 0.55), Qt::AlignCenter, glyph.text);
        break;
    case Pose::Turned:
        painter.save();
        painter.translate(box.center());
        painter.rotate(90);
        painter.drawText(QRectF(-box.height() / 2, -box.width() / 2, box.height(), box.width()), Qt::AlignCenter,
                         glyph.text);
        painter.restore();
        break;
    }
}

void CVerticalPainter::Paint(QPainter& painter, const vertical::PageText& page, const vertical::Layout& layout,
                             std::uint32_t first, std::uint32_t last,
                             const std::function<double(std::uint32_t)>& columnLeft, double top,
                             std::size_t selBegin, std::size_t selEnd, const Colours& colours) const
{
    last = std::min(last, layout.columns);
    const QFont* current = nullptr;
    for (std::uint32_t column = first; column < last; ++column) {
        const double left = columnLeft(column);
        for (std::uint32_t i = layout.firstCell[column]; i < layout.firstCell[column + 1]; ++i) {
            const vertical::Cell& cell = layout.cells[i];
            const vertical::CharStyle style = page.styles[cell.text];
            const QRectF box = CellRect(cell, left, top);
            const bool selected = cell.text >= selBegin && cell.text < selEnd;
            QColor pen = style.kind == CharKind::Note ? kNoteText : colours.text;
            if (selected) {
                painter.fillRect(box, colours.selectionBack);
                pen = colours.selectionText;
            } else if (style.hit) {
                painter.fillRect(box, kHitBack);
                pen = kHitText;
            }
            const QFont* font = style.kind == CharKind::Note      ? &m_half
                                : style.kind == CharKind::Heading ? &m_bold
                                                                  : &m_font;
            if (font != current) {
                painter.setFont(*font);
                current = font;
            }
            painter.setPen(pen);
            DrawGlyph(painter, GlyphOf(page.text[cell.text]), box);
        }
    }
}

} // namespace vesk
