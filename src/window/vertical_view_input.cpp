// The vertical view's mouse, keys and wheel: selection along the columns,
// sideways scrolling, the refusal of keyboard copying, the context menu.
#include "window/vertical_view.h"

#include "ui/app_strings.h"
#include "ui/message_box.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace vesk {

void CVerticalView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        PopupContextMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    SetCursor(PositionAt(event->position().toPoint()), (event->modifiers() & Qt::ShiftModifier) != 0);
}

void CVerticalView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    const QPoint point = event->position().toPoint();
    // Dragging past either side scrolls on along the columns.
    QScrollBar* bar = horizontalScrollBar();
    if (point.x() < 0)
        bar->setValue(bar->value() + bar->singleStep());
    else if (point.x() > viewport()->width())
        bar->setValue(bar->value() - bar->singleStep());
    SetCursor(PositionAt(point), true);
}

void CVerticalView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        PublishSelection();
    }
}

void CVerticalView::MoveAcross(int columns, bool extend)
{
    if (m_layout.cells.empty())
        return;
    std::int32_t cellIndex = m_layout.CellAtOrAfter(m_selCursor);
    if (cellIndex < 0)
        cellIndex = static_cast<std::int32_t>(m_layout.cells.size() - 1);
    const vertical::Cell& cell = m_layout.cells[static_cast<std::size_t>(cellIndex)];
    const auto target = static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(std::int64_t{cell.column} + columns, 0, m_layout.columns - 1));
    std::uint32_t best = m_layout.firstCell[target];
    for (std::uint32_t i = best; i < m_layout.firstCell[target + 1]; ++i) {
        if (m_layout.cells[i].top <= cell.top)
            best = i;
    }
    SetCursor(m_layout.cells[best].text, extend);
    const double left = ColumnLeft(target);
    if (left < 0 || left + m_painter.ColumnWidth() > viewport()->width())
        ScrollToColumn(target);
}

void CVerticalView::keyPressEvent(QKeyEvent* event)
{
    // Keyboard copying is refused, as in the horizontal view: text leaves
    // the view only through the limited copy of the right-click menu.
    if (event->key() == Qt::Key_Control) {
        ShowMessageBox(this, kMessageUseRightButton);
        return;
    }
    if (event->modifiers() & Qt::ControlModifier)
        return;
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    QScrollBar* bar = horizontalScrollBar();
    switch (event->key()) {
    case Qt::Key_Left:
        if (shift)
            MoveAcross(1, true);
        else
            bar->setValue(bar->value() + bar->singleStep());
        return;
    case Qt::Key_Right:
        if (shift)
            MoveAcross(-1, true);
        else
            bar->setValue(bar->value() - bar->singleStep());
        return;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (shift) {
            const bool down = event->key() == Qt::Key_Down;
            SetCursor(down ? m_selCursor + 1 : (m_selCursor > 0 ? m_selCursor - 1 : 0), true);
        }
        return;
    case Qt::Key_PageDown:
    case Qt::Key_Space:
        bar->setValue(bar->value() + bar->pageStep());
        return;
    case Qt::Key_PageUp:
        bar->setValue(bar->value() - bar->pageStep());
        return;
    case Qt::Key_Home:
        bar->setValue(0);
        return;
    case Qt::Key_End:
        bar->setValue(bar->maximum());
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void CVerticalView::wheelEvent(QWheelEvent* event)
{
    // Turning the wheel towards the reader reads on, leftwards.
    const QPoint delta = event->angleDelta();
    const int steps = (delta.y() != 0 ? -delta.y() : delta.x()) / 40;
    QScrollBar* bar = horizontalScrollBar();
    bar->setValue(bar->value() + steps * bar->singleStep());
    event->accept();
}

bool CVerticalView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Ctrl combinations are kept from the window's keys (so Ctrl+C does
        // not copy), except Ctrl+P, the print with its dialog.
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & Qt::ControlModifier) && key->key() != Qt::Key_P) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool CVerticalView::PopupContextMenu(const QPoint& globalPos)
{
    if (!IsShowingPage())
        return false;
    m_pContextMenu->popup(globalPos);
    return true;
}

void CVerticalView::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() != QContextMenuEvent::Mouse)
        PopupContextMenu(event->globalPos());
    event->accept();
}

} // namespace vesk
