#include "window/vertical_view.h"

#include "ui/app_strings.h"
#include "ui/message_box.h"
#include "window/clipboard_limit.h"
#include "window/command_ids.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace vesk {
namespace {

using vertical::CellPlace;

QFont ReadingFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("HanaMinA"), QStringLiteral("HanaMinB"),
                      QStringLiteral("Noto Serif CJK JP"), QStringLiteral("Noto Sans CJK JP")});
    font.setPixelSize(16);
    return font;
}

// A location is a file path, optionally followed by "#" and an anchor; a
// "#" before the file name's last "/" belongs to a folder's name, and a
// location that names an existing file as a whole has no anchor.
std::pair<QString, QString> SplitAtAnchor(const QString& location)
{
    const qsizetype hash = location.lastIndexOf(QLatin1Char('#'));
    if (hash < 0 || hash < location.lastIndexOf(QLatin1Char('/')) || QFileInfo(location).isFile())
        return {location, {}};
    return {location.left(hash), location.mid(hash + 1)};
}

std::u16string_view Utf16View(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

} // namespace

CVerticalView::CVerticalView(QWidget* parent)
    : QAbstractScrollArea(parent), m_font(ReadingFont()), m_painter(m_font)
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
    m_pContextMenu = new QMenu(this);
    QAction* copy = m_pContextMenu->addAction(QStringLiteral("コピー(300字以内に制限しています。)"));
    copy->setData(cmd::ContextCopy);
    QAction* selectAll = m_pContextMenu->addAction(QStringLiteral("すべて選択。"));
    selectAll->setData(cmd::ContextSelectAll);
    QAction* cited = m_pContextMenu->addAction(QStringLiteral("出典付きでコピー"));
    cited->setData(cmd::ContextCopyCited);
    connect(copy, &QAction::triggered, this, [this] {
        if (IsShowingPage())
            CopyLimited();
    });
    connect(selectAll, &QAction::triggered, this, [this] {
        if (IsShowingPage())
            SelectAllText();
    });
    connect(cited, &QAction::triggered, this, [this] {
        if (IsShowingPage())
            CopyWithCitation();
    });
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

QPrinter& CVerticalView::Printer()
{
    if (!m_pPrinter)
        m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_pPrinter;
}

bool CVerticalView::HasPrinter()
{
    return Printer().outputFormat() == QPrinter::NativeFormat || !Printer().outputFileName().isEmpty();
}

void CVerticalView::PrintPage(QPrinter* printer)
{
    const bool selectionOnly = printer->printRange() == QPrinter::Selection;
    if (selectionOnly && SelectionBegin() == SelectionEnd())
        return;
    const vertical::PageText page =
        selectionOnly ? vertical::Excerpt(m_page, SelectionBegin(), SelectionEnd()) : m_page;
    // The reading size: the view's pixels turned into the printer's.
    QFont font = m_font;
    const double screenDpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(m_font.pixelSize() * printer->resolution() / screenDpi))));
    const CVerticalPainter painter(font);
    QPainter device;
    if (!device.begin(printer))
        return;
    const double width = printer->width();
    const vertical::Layout layout = vertical::LayOut(page, painter.CellsPerColumn(printer->height()));
    const auto perPage = static_cast<std::uint32_t>(std::max(1.0, std::floor(width / painter.ColumnWidth())));
    const CVerticalPainter::Colours colours{Qt::black, Qt::white, Qt::black};
    for (std::uint32_t first = 0; first < layout.columns; first += perPage) {
        if (first > 0)
            printer->newPage();
        painter.Paint(device, page, layout, first, first + perPage,
                      [&](std::uint32_t c) { return width - (c - first + 1.0) * painter.ColumnWidth(); }, 0, 0, 0,
                      colours);
    }
}

void CVerticalView::PrintDirect()
{
    if (!HasPrinter()) {
        ShowMessageBox(this, kMessageNoPrinter);
        return;
    }
    PrintPage(&Printer());
}

void CVerticalView::PageSetup()
{
    QPageSetupDialog dialog(&Printer(), this);
    dialog.exec();
}

void CVerticalView::PrintPreview()
{
    QPrintPreviewDialog dialog(&Printer(), this);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) { PrintPage(printer); });
    dialog.exec();
}

void CVerticalView::PrintWithDialog()
{
    QPrintDialog dialog(&Printer(), this);
    if (SelectionBegin() != SelectionEnd())
        dialog.setOption(QAbstractPrintDialog::PrintSelection);
    if (dialog.exec() == QDialog::Accepted)
        PrintPage(&Printer());
}

} // namespace vesk
