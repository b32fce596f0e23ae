#pragma once
// A note in the status bar when Enter keeps results under a changed keyword.
// With two or more list pages, Enter in the keyword box goes to the list
// page typed in the page box and keeps the results shown (the pane's rule,
// left as it is). A user who typed a new keyword would read the old results
// under it; when the box's text is not the text the shown results were
// searched with, the status bar says so and that 検索 searches the new one.
#include <QObject>
#include <QString>

class QStatusBar;

namespace vesk {

class CLeftForm;

class CStaleKeywordNote : public QObject {
    Q_OBJECT
public:
    CStaleKeywordNote(CLeftForm& form, QStatusBar& statusBar, QObject* parent = nullptr);

    // The note, naming the keyword the shown results were searched with.
    static QString NoteText(const QString& searched);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CLeftForm& m_form;
    QStatusBar& m_statusBar;
    QString m_strSearched; // the box's text when the shown results were searched
};

} // namespace vesk
