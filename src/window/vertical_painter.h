#pragma once
// Drawing the cells of a vertical layout with one reading font: characters
// upright, notes at half size in the annotation colour, headings bold, hits
// red on grey as the horizontal view marks them. Stops and brackets take
// their vertical forms where the font has them, else stops go to the top
// right of their cell and brackets, dashes and Latin letters are turned.
// The view and the printer share it, each with its own font size.
#include "vertical/vertical_layout.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <functional>
#include <unordered_map>

class QPainter;

namespace vesk {

class CVerticalPainter {
public:
    // font is sized in pixels of the device painted on.
    explicit CVerticalPainter(const QFont& font);

    double Cell() const { return m_cell; }
    double ColumnWidth() const { return m_column; }
    // Cells per column in a height (one cell is kept free for a character
    // hung below a column's end); at least 2.
    std::uint32_t CellsPerColumn(double height) const;

    // The box of a cell in a column whose left edge is at left and whose
    // head is at top.
    QRectF CellRect(const vertical::Cell& cell, double left, double top) const;

    struct Colours {
        QColor text;
        QColor selectionBack;
        QColor selectionText;
    };
    // Draws columns [first, last); columnLeft gives a column's left edge.
    // Characters with text index in [selBegin, selEnd) are drawn selected.
    void Paint(QPainter& painter, const vertical::PageText& page, const vertical::Layout& layout,
               std::uint32_t first, std::uint32_t last, const std::function<double(std::uint32_t)>& columnLeft,
               double top, std::size_t selBegin, std::size_t selEnd, const Colours& colours) const;

private:
    enum class Pose : std::uint8_t { Upright, Corner, Turned };
    // The three fonts: main text, headings, notes.
    enum FontIndex : std::uint8_t { kMain = 0, kBold = 1, kHalf = 2, kFonts = 3 };
    struct Glyph {
        QString text;
        Pose pose = Pose::Upright;
        double advance = 0; // in the font it was looked up for
    };
    struct FontSet {
        QFont font;
        double ascent = 0;
        double height = 0;
    };
    const Glyph& GlyphOf(char32_t c, FontIndex font) const;
    // Draws a glyph centred in box from its baseline: cheaper than a
    // laid-out, aligned text per character.
    void DrawGlyph(QPainter& painter, const Glyph& glyph, const FontSet& font, const QRectF& box) const;

    FontSet m_fonts[kFonts];
    double m_cell = 16;
    double m_column = 28;
    mutable std::unordered_map<std::uint64_t, Glyph> m_glyphs;
};

} // namespace vesk
