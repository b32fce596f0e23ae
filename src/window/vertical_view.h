#pragma once
// The vertical reading view: the page the horizontal view shows, set in
// columns from right to left with notes as two-line notes and the hits
// marked. It follows the horizontal view's locations (file and "#" anchor),
// scrolls sideways (a page starts at its right edge), selects along the
// columns with the mouse or Shift and the arrow keys, copies within the same
// code-page limit, and prints in columns at the reading size.
#include "vertical/page_text.h"
#include "vertical/vertical_layout.h"
#include "window/vertical_painter.h"

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QFont>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QPrinter;

namespace vesk {

class CVerticalView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CVerticalView(QWidget* parent = nullptr);
    ~CVerticalView() override;

    // Shows a page file, optionally followed by "#" and an anchor, or
    // "about:blank". A file whose bytes have not changed keeps its layout.
    void Navigate(const QString& location);
    QString GetLocationURL() const { return m_location; }
    bool IsShowingPage() const;

    // The reading font (the horizontal view's, which may have been zoomed);
    // the page is laid out again in its size.
    void SetReadingFont(const QFont& font);
    const QFont& ReadingFont() const { return m_font; }
    // Its size in pixels of the screen.
    double ReadingPixels() const;

    const vertical::PageText& Page() const { return m_page; }
    const vertical::Layout& PageLayout() const { return m_layout; }

    // The selection as text positions [begin, end) of Page().text.
    std::size_t SelectionBegin() const { return std::min(m_selAnchor, m_selCursor); }
    std::size_t SelectionEnd() const { return std::max(m_selAnchor, m_selCursor); }
    void Select(std::size_t begin, std::size_t end);
    QString SelectedText() const;

    void CopyLimited();
    void CopyWithCitation();
    void SetCitationSource(std::function<QString()> source) { m_citationSource = std::move(source); }
    void SelectAllText();
    void PrintDirect();
    void PageSetup();
    void PrintPreview();
    void PrintWithDialog();
    // Prints the page (or the selection, when the printer asks for it) in
    // columns, right to left, at the on-screen reading size in points.
    void PrintPage(QPrinter* printer);
    QMenu* ContextMenu() const { return m_pContextMenu; }
    bool PopupContextMenu(const QPoint& globalPos);

    // The first character in view (text position), and a scroll that puts
    // the column of a text position at the view's right edge.
    std::size_t FirstVisiblePosition() const;
    void ScrollToPosition(std::size_t position);
    // The text position under a point of the viewport.
    std::size_t PositionAt(const QPoint& point) const;
    // The viewport x of a column's left edge, and the box of a cell of
    // PageLayout() in the viewport.
    double ColumnLeft(std::uint32_t column) const;
    QRectF CellBox(std::size_t cell) const;

signals:
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Load(const QString& path);
    void Relayout();
    void UpdateScrollRange();
    void ScrollToColumn(std::uint32_t column);
    void SetCursor(std::size_t position, bool extend);
    void MoveAcross(int columns, bool extend);
    void PublishSelection();
    QString TextBetween(std::size_t begin, std::size_t end) const;
    QPrinter& Printer();
    bool HasPrinter();
    void CreateContextMenu();

    QString m_location;
    QString m_path;
    QByteArray m_bytes;
    vertical::PageText m_page;
    vertical::Layout m_layout;
    QFont m_font;
    CVerticalPainter m_painter;
    std::size_t m_selAnchor = 0;
    std::size_t m_selCursor = 0;
    bool m_dragging = false;
    QMenu* m_pContextMenu = nullptr;
    std::unique_ptr<QPrinter> m_pPrinter;
    std::function<QString()> m_citationSource;
};

} // namespace vesk
