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
    return QFontInfo(font).pixelSize();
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

CVerticalPainter::CVerticalPainter(const QFont& font)
{
    QFont bold(font);
    bold.setBold(true);
    const double size = PixelSize(font);
    QFont half(font);
    half.setPixelSize(std::max(1, static_cast<int>(std::lround(size / 2))));
    const QFont* fonts[kFonts] = {&font, &bold, &half};
    for (int i = 0; i < kFonts; ++i) {
        const QFontMetricsF metrics(*fonts[i]);
        m_fonts[i] = {*fonts[i], metrics.ascent(), metrics.ascent() + metrics.descent()};
    }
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

const CVerticalPainter::Glyph& CVerticalPainter::GlyphOf(char32_t c, FontIndex font) const
{
    const std::uint64_t key = (std::uint64_t{font} << 32) | c;
    const auto found = m_glyphs.find(key);
    if (found != m_glyphs.end())
        return found->second;
    Glyph glyph;
    const char32_t form = vertical::VerticalForm(c);
    if (form != 0 && FamiliesHave(m_fonts[kMain].font, form)) {
        glyph.text = QString::fromUcs4(&form, 1);
    } else {
        glyph.text = QString::fromUcs4(&c, 1);
        if (vertical::IsCornerPunctuation(c))
            glyph.pose = Pose::Corner;
        else if (vertical::IsTurned(c))
            glyph.pose = Pose::Turned;
    }
    glyph.advance = QFontMetricsF(m_fonts[font].font).horizontalAdvance(glyph.text);
    return m_glyphs.emplace(key, std::move(glyph)).first->second;
}

void CVerticalPainter::DrawGlyph(QPainter& painter, const Glyph& glyph, const FontSet& font,
                                 const QRectF& box) const
{
    // The text's line, as high as the font's ascent and descent, centred.
    const double baseline = (box.height() - font.height) / 2 + font.ascent;
    switch (glyph.pose) {
    case Pose::Upright:
        painter.drawText(QPointF(box.center().x() - glyph.advance / 2, box.top() + baseline), glyph.text);
        break;
    case Pose::Corner:
        // A horizontal stop sits at the bottom left of its box; in vertical
        // text it belongs at the top right.
        painter.drawText(QPointF(box.center().x() - glyph.advance / 2 + box.width() * 0.55,
                                 box.top() + baseline - box.height() * 0.55),
                         glyph.text);
        break;
    case Pose::Turned:
        painter.save();
        painter.translate(box.center());
        painter.rotate(90);
        painter.drawText(QPointF(-glyph.advance / 2, -box.width() / 2 + (box.width() - font.height) / 2 + font.ascent),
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
    const FontSet* current = nullptr;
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
            const FontIndex index = style.kind == CharKind::Note      ? kHalf
                                    : style.kind == CharKind::Heading ? kBold
                                                                      : kMain;
            if (&m_fonts[index] != current) {
                current = &m_fonts[index];
                painter.setFont(current->font);
            }
            if (painter.pen().color() != pen)
                painter.setPen(pen);
            DrawGlyph(painter, GlyphOf(page.text[cell.text], index), *current, box);
        }
    }
}

} // namespace vesk
