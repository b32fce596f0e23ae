#include "window/vertical_view.h"

#include "ui/app_strings.h"
#include "window/clipboard_limit.h"
#include "window/command_ids.h"
#include "window/view_context_menu.h"
#include "window/view_shared.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>

#include <cmath>

namespace vesk {
namespace {

using vertical::CellPlace;

} // namespace

CVerticalView::CVerticalView(QWidget* parent)
    : QAbstractScrollArea(parent), m_font(DefaultReadingFont()), m_painter(m_font)
{
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroll value counts from the page's right edge, where reading starts.
    horizontalScrollBar()->setInvertedAppearance(true);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setCursor(Qt::IBeamCursor);
    CreateContextMenu();
    Navigate(kBlankLocation);
}

CVerticalView::~CVerticalView() = default;

void CVerticalView::CreateContextMenu()
{
    m_pContextMenu = MakeViewContextMenu(this, {
        [this] { return IsShowingPage(); },
        [this] { CopyLimited(); },
        [this] { SelectAllText(); },
        [this] { CopyWithCitation(); },
    });
}

void CVerticalView::SetReadingFont(const QFont& font)
{
    if (font == m_font)
        return;
    const std::size_t first = FirstVisiblePosition();
    m_font = font;
    m_painter = CVerticalPainter(m_font);
    m_layout = {};
    Relayout();
    if (first > 0)
        ScrollToPosition(first);
}

double CVerticalView::ReadingPixels() const
{
    if (m_font.pixelSize() > 0)
        return m_font.pixelSize();
    const double dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
    return m_font.pointSizeF() * dpi / 72;
}

bool CVerticalView::IsShowingPage() const
{
    return m_location != kBlankLocation;
}

void CVerticalView::Navigate(const QString& location)
{
    m_location = location;
    if (location == kBlankLocation) {
        m_path.clear();
        m_bytes.clear();
        m_page = {};
        m_layout = {};
        Select(0, 0);
        Relayout();
        return;
    }
    const auto [path, anchor] = SplitAtAnchor(location);
    Load(path);
    std::int32_t number = 0;
    if (anchor.isEmpty()) {
        horizontalScrollBar()->setValue(0);
    } else if (vertical::ParseAnchorName(anchor.toStdString(), number)) {
        const std::int32_t column = m_layout.ColumnOfAnchor(m_page, number);
        if (column >= 0)
            ScrollToColumn(static_cast<std::uint32_t>(column));
    }
}

void CVerticalView::Load(const QString& path)
{
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (path == m_path && bytes == m_bytes)
        return;
    m_path = path;
    m_bytes = bytes;
    m_page = vertical::ReadPageText(std::string_view(m_bytes.constData(), static_cast<std::size_t>(m_bytes.size())));
    m_layout = {};
    Select(0, 0);
    Relayout();
}

void CVerticalView::Relayout()
{
    const double top = m_painter.Cell() / 2;
    const std::uint32_t cells = m_painter.CellsPerColumn(viewport()->height() - top);
    // A new page comes with an empty layout; a known one is laid out again
    // only when the height of its columns changes.
    if (m_layout.unitsPerColumn != 2 * cells) {
        const std::size_t first = FirstVisiblePosition();
        m_layout = vertical::LayOut(m_page, cells);
        UpdateScrollRange();
        if (first > 0)
            ScrollToPosition(first);
    }
    UpdateScrollRange();
    viewport()->update();
}

void CVerticalView::UpdateScrollRange()
{
    const double width = m_layout.columns * m_painter.ColumnWidth() + 2 * m_painter.Cell();
    QScrollBar* bar = horizontalScrollBar();
    bar->setRange(0, std::max(0, static_cast<int>(std::ceil(width)) - viewport()->width()));
    bar->setPageStep(viewport()->width());
    bar->setSingleStep(static_cast<int>(m_painter.ColumnWidth()));
}

double CVerticalView::ColumnLeft(std::uint32_t column) const
{
    return viewport()->width() - m_painter.Cell() - (column + 1.0) * m_painter.ColumnWidth() +
           horizontalScrollBar()->value();
}

QRectF CVerticalView::CellBox(std::size_t cell) const
{
    if (cell >= m_layout.cells.size())
        return {};
    const vertical::Cell& at = m_layout.cells[cell];
    return m_painter.CellRect(at, ColumnLeft(at.column), m_painter.Cell() / 2);
}

void CVerticalView::ScrollToColumn(std::uint32_t column)
{
    horizontalScrollBar()->setValue(static_cast<int>(column * m_painter.ColumnWidth()));
}

std::size_t CVerticalView::FirstVisiblePosition() const
{
    if (m_layout.columns == 0 || m_layout.cells.empty())
        return 0;
    const double scrolled = horizontalScrollBar()->value() / m_painter.ColumnWidth();
    const auto column = std::min<std::uint32_t>(static_cast<std::uint32_t>(std::max(0.0, std::ceil(scrolled - 0.01))),
                                                m_layout.columns - 1);
    return m_layout.cells[m_layout.firstCell[column]].text;
}

void CVerticalView::ScrollToPosition(std::size_t position)
{
    const std::int32_t cell = m_layout.CellAtOrAfter(position);
    if (cell >= 0)
        ScrollToColumn(m_layout.cells[static_cast<std::size_t>(cell)].column);
}

std::size_t CVerticalView::PositionAt(const QPoint& point) const
{
    if (m_layout.columns == 0)
        return 0;
    const double right = viewport()->width() - m_painter.Cell() + horizontalScrollBar()->value();
    const double fromRight = std::floor((right - point.x()) / m_painter.ColumnWidth());
    const auto column = static_cast<std::uint32_t>(std::clamp(fromRight, 0.0, m_layout.columns - 1.0));
    const double left = ColumnLeft(column);
    const bool rightLine = point.x() >= left + m_painter.ColumnWidth() / 2;
    const std::uint32_t end = m_layout.firstCell[column + 1];
    for (std::uint32_t i = m_layout.firstCell[column]; i < end; ++i) {
        const vertical::Cell& cell = m_layout.cells[i];
        if ((cell.place == CellPlace::Right && !rightLine) || (cell.place == CellPlace::Left && rightLine))
            continue;
        const QRectF box = CellBox(i);
        if (point.y() < box.bottom())
            return point.y() < box.center().y() ? cell.text : cell.text + 1;
    }
    return m_layout.cells[end - 1].text + 1;
}

void CVerticalView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    if (m_layout.columns == 0)
        return;
    const double column = m_painter.ColumnWidth();
    const double scrolled = horizontalScrollBar()->value();
    const auto first = static_cast<std::uint32_t>(std::max(0.0, std::floor((scrolled - m_painter.Cell()) / column)));
    const auto last = static_cast<std::uint32_t>(std::max(0.0, std::ceil((scrolled + viewport()->width()) / column) + 1));
    const CVerticalPainter::Colours colours{palette().color(QPalette::Text), palette().color(QPalette::Highlight),
                                            palette().color(QPalette::HighlightedText)};
    m_painter.Paint(painter, m_page, m_layout, first, last, [this](std::uint32_t c) { return ColumnLeft(c); },
                    m_painter.Cell() / 2, SelectionBegin(), SelectionEnd(), colours);
}

void CVerticalView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    Relayout();
}

void CVerticalView::Select(std::size_t begin, std::size_t end)
{
    m_selAnchor = std::min(begin, m_page.text.size());
    m_selCursor = std::min(end, m_page.text.size());
    viewport()->update();
    emit selectionChanged();
}

void CVerticalView::SetCursor(std::size_t position, bool extend)
{
    position = std::min(position, m_page.text.size());
    if (extend && position == m_selCursor)
        return;
    Select(extend ? m_selAnchor : position, position);
}

QString CVerticalView::TextBetween(std::size_t begin, std::size_t end) const
{
    end = std::min(end, m_page.text.size());
    if (begin >= end)
        return {};
    return QString::fromUcs4(m_page.text.data() + begin, static_cast<qsizetype>(end - begin));
}

QString CVerticalView::SelectedText() const
{
    return TextBetween(SelectionBegin(), SelectionEnd());
}

void CVerticalView::PublishSelection()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = SelectedText();
    if (!clipboard->supportsSelection() || text.isEmpty())
        return;
    const std::optional<std::u16string> cut = CutToCodePageLimit(Utf16View(text));
    clipboard->setText(cut ? QString::fromStdU16String(*cut) : text, QClipboard::Selection);
}

void CVerticalView::CopyLimited()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    QString text = SelectedText();
    if (text.isEmpty()) {
        // As the horizontal view does: with nothing selected, a text that
        // was on the clipboard before is cut to the limit.
        const QMimeData* data = clipboard->mimeData();
        if (!data || !data->hasText())
            return;
        text = data->text();
        const std::optional<std::u16string> cut = CutToCodePageLimit(Utf16View(text));
        if (cut)
            clipboard->setText(QString::fromStdU16String(*cut));
        return;
    }
    const std::optional<std::u16string> cut = CutToCodePageLimit(Utf16View(text));
    clipboard->setText(cut ? QString::fromStdU16String(*cut) : text);
}

void CVerticalView::CopyWithCitation()
{
    const QString reference = m_citationSource ? m_citationSource() : QString();
    if (reference.isEmpty()) {
        CopyLimited();
        return;
    }
    const QString selected = SelectedText();
    if (selected.isEmpty())
        return;
    const std::optional<std::u16string> cut = CutToCodePageLimit(Utf16View(selected));
    QGuiApplication::clipboard()->setText((cut ? QString::fromStdU16String(*cut) : selected) + QLatin1Char('\n') +
                                          reference);
}

void CVerticalView::SelectAllText()
{
    Select(0, m_page.text.size());
}

} // namespace vesk
