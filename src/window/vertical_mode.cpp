#include "window/vertical_mode.h"

#include "window/vertical_view.h"
#include "window/vesk_view.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QSettings>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolBar>

namespace vesk {
namespace {

const QString kSettingKey = QStringLiteral("View/Vertical");

bool Counts(char32_t c)
{
    // Blanks, line and paragraph separators, the document's frame marks
    // (U+FDD0, U+FDD1), object places, and the second halves of pairs.
    return !(c <= 0x20 || c == 0xA0 || c == 0x3000 || c == 0x2028 || c == 0x2029 || c == 0xFFFC ||
             (c >= 0xFDD0 && c <= 0xFDEF) || (c >= 0xDC00 && c <= 0xDFFF));
}

std::size_t VerticalOrdinal(const vertical::PageText& page, std::size_t position)
{
    std::size_t ordinal = 0;
    for (std::size_t i = 0; i < position && i < page.text.size(); ++i)
        ordinal += Counts(page.text[i]) ? 1 : 0;
    return ordinal;
}

std::size_t VerticalPosition(const vertical::PageText& page, std::size_t ordinal)
{
    std::size_t i = 0;
    for (; i < page.text.size() && ordinal > 0; ++i)
        ordinal -= Counts(page.text[i]) ? 1 : 0;
    return i;
}

// The document position after ordinal counted characters.
int DocumentPosition(const QTextDocument& document, std::size_t ordinal)
{
    const QString raw = document.toRawText();
    qsizetype i = 0;
    for (; i < raw.size() && ordinal > 0; ++i)
        ordinal -= Counts(raw.at(i).unicode()) ? 1 : 0;
    // Never between the halves of a surrogate pair.
    while (i < raw.size() && raw.at(i).isLowSurrogate())
        ++i;
    return static_cast<int>(i);
}

std::size_t DocumentOrdinal(const QTextDocument& document, int position)
{
    const QString raw = document.toRawText();
    std::size_t ordinal = 0;
    for (qsizetype i = 0; i < position && i < raw.size(); ++i)
        ordinal += Counts(raw.at(i).unicode()) ? 1 : 0;
    return ordinal;
}

// Three columns of text read from the right, the first one long.
QIcon VerticalIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const double unit = size / 16.0;
        painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.6 * unit, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(12.5 * unit, 2 * unit), QPointF(12.5 * unit, 14 * unit));
        painter.drawLine(QPointF(8 * unit, 2 * unit), QPointF(8 * unit, 11 * unit));
        painter.setPen(QPen(QColor(0x99, 0x33, 0x66), 1.2 * unit, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(4 * unit, 2 * unit), QPointF(4 * unit, 7 * unit));
        painter.drawLine(QPointF(2.5 * unit, 2 * unit), QPointF(2.5 * unit, 6 * unit));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

CVerticalMode::CVerticalMode(CVeskView& textView, QObject* parent) : QObject(parent), m_text(textView)
{
    m_stack = new QStackedWidget;
    m_stack->setObjectName(QStringLiteral("readingPane"));
    m_vertical = new CVerticalView;
    m_vertical->setObjectName(QStringLiteral("verticalView"));
    m_stack->addWidget(&m_text);
    m_stack->addWidget(m_vertical);
    m_stack->setFocusProxy(&m_text);
    connect(&m_text, &CVeskView::navigated, m_vertical, [this](const QString& location) {
        if (IsVertical())
            m_vertical->Navigate(location);
    });
    connect(m_vertical, &CVerticalView::selectionChanged, this, &CVerticalMode::MirrorSelection);
}

QWidget* CVerticalMode::Pane() const
{
    return m_stack;
}

QToolBar* CVerticalMode::CreateToolBar(QAction* toggle, QWidget* parent)
{
    auto* bar = new QToolBar(QStringLiteral("縦書き"), parent);
    bar->setObjectName(QStringLiteral("verticalToolBar"));
    bar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    bar->setFloatable(false);
    if (toggle) {
        toggle->setIcon(VerticalIcon());
        toggle->setToolTip(QStringLiteral("縦書き"));
        bar->addAction(toggle);
    }
    return bar;
}

bool CVerticalMode::IsVertical() const
{
    return m_stack->currentWidget() == m_vertical;
}

bool CVerticalMode::SavedChoice()
{
    return QSettings().value(kSettingKey, false).toBool();
}

void CVerticalMode::SetVertical(bool vertical)
{
    if (vertical != IsVertical()) {
        const bool hadFocus = m_stack->isAncestorOf(QApplication::focusWidget());
        if (vertical) {
            const std::size_t ordinal = HorizontalFirstVisible(m_text);
            m_vertical->SetReadingFont(m_text.document()->defaultFont());
            m_vertical->Navigate(m_text.GetLocationURL());
            m_stack->setCurrentWidget(m_vertical);
            m_stack->setFocusProxy(m_vertical);
            if (ordinal > 0)
                m_vertical->ScrollToPosition(VerticalPosition(m_vertical->Page(), ordinal));
        } else {
            const std::size_t ordinal = VerticalOrdinal(m_vertical->Page(), m_vertical->FirstVisiblePosition());
            m_stack->setCurrentWidget(&m_text);
            m_stack->setFocusProxy(&m_text);
            HorizontalScrollTo(m_text, ordinal);
        }
        if (hadFocus)
            m_stack->setFocus(Qt::OtherFocusReason);
    }
    QSettings().setValue(kSettingKey, vertical);
}

std::size_t CVerticalMode::HorizontalFirstVisible(const CVeskView& view)
{
    const int top = view.verticalScrollBar()->value();
    if (top == 0)
        return 0;
    // The first line of text whose bottom lies below the top of the view.
    const QTextDocument& document = *view.document();
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QRectF box = layout->blockBoundingRect(block);
        if (box.bottom() <= top || block.length() <= 1)
            continue;
        const QTextLayout* lines = block.layout();
        int position = block.position();
        for (int i = 0; lines && i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            if (box.top() + line.rect().bottom() > top) {
                position += line.textStart();
                break;
            }
        }
        return DocumentOrdinal(document, position);
    }
    return DocumentOrdinal(document, document.characterCount());
}

void CVerticalMode::HorizontalScrollTo(CVeskView& view, std::size_t ordinal)
{
    if (ordinal == 0) {
        view.verticalScrollBar()->setValue(0);
        return;
    }
    QTextCursor cursor(view.document());
    cursor.setPosition(DocumentPosition(*view.document(), ordinal));
    QScrollBar* bar = view.verticalScrollBar();
    bar->setValue(bar->value() + view.cursorRect(cursor).top());
}

void CVerticalMode::MirrorSelection()
{
    QTextDocument& document = *m_text.document();
    const vertical::PageText& page = m_vertical->Page();
    QTextCursor cursor(&document);
    const std::size_t begin = m_vertical->SelectionBegin();
    const std::size_t end = m_vertical->SelectionEnd();
    if (begin != end) {
        // The selection starts after the counted characters before it.
        const std::size_t first = VerticalOrdinal(page, begin);
        const std::size_t last = VerticalOrdinal(page, end);
        int from = DocumentPosition(document, first);
        const QString raw = document.toRawText();
        while (from < raw.size() && !Counts(raw.at(from).unicode()))
            ++from;
        cursor.setPosition(from);
        cursor.setPosition(DocumentPosition(document, last), QTextCursor::KeepAnchor);
    }
    const int scroll = m_text.verticalScrollBar()->value();
    m_text.setTextCursor(cursor);
    m_text.verticalScrollBar()->setValue(scroll);
}

} // namespace vesk
