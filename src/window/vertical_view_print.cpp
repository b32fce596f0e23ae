// Printing the vertical view: the page (or the selection) in columns from
// right to left, as many as fit on a sheet, at the on-screen reading size.
#include "window/vertical_view.h"

#include "ui/app_strings.h"
#include "ui/message_box.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <cmath>

namespace vesk {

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
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(ReadingPixels() * printer->resolution() / screenDpi))));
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
