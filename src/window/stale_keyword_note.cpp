#include "window/stale_keyword_note.h"

#include "pane/keyword_box.h"
#include "pane/left_form.h"

#include <QKeyEvent>
#include <QStatusBar>

namespace vesk {

CStaleKeywordNote::CStaleKeywordNote(CLeftForm& form, QStatusBar& statusBar, QObject* parent)
    : QObject(parent), m_form(form), m_statusBar(statusBar)
{
    connect(&form, &CLeftForm::keywordSearched, this, [this](const QString& typed) { m_strSearched = typed; });
    form.KeywordBox()->installEventFilter(this);
}

QString CStaleKeywordNote::NoteText(const QString& searched)
{
    return QStringLiteral("一覧はまだ前のキーワード「%1」の検索結果です（Enter は頁の移動）。"
                          "新しいキーワードは「検索」で検索して下さい。")
        .arg(searched);
}

bool CStaleKeywordNote::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The pane's rule: with two or more list pages Enter turns the page.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_form.ListPageCount() > 1 &&
            m_form.KeywordBox()->text() != m_strSearched)
            m_statusBar.showMessage(NoteText(m_strSearched));
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vesk
