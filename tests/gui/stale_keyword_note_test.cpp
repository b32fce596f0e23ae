// Enter in the keyword box with two or more list pages turns the list page
// and keeps the results (the pane's rule); when the box's text is not what
// the shown results were searched with, the status bar says so. With the
// same text, or with one list page (Enter searches then), it says nothing.
#include "gui_test_main.h"
#include "search_pane_fixture.h"

#include "pane/keyword_box.h"
#include "pane/left_form.h"
#include "pane/x_edit.h"
#include "window/main_frame.h"
#include "window/stale_keyword_note.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>

#include <memory>

namespace ctl = vesk::ctl;

class StaleKeywordNoteTest : public QObject {
    Q_OBJECT

    vesk::CLeftForm& Form() const { return *m_frame->LeftForm(); }

    void Search(int record, const QString& keyword)
    {
        Form().ContentsTree()->setCurrentItem(Form().ContentsTree()->ItemOfRecord(record));
        Form().KeywordBox()->setText(keyword);
        QTest::mouseClick(static_cast<QPushButton*>(Form().Control(ctl::SearchButton)), Qt::LeftButton);
        m_frame->statusBar()->clearMessage();
    }

    void PressEnterInTheBox(const QString& text)
    {
        Form().KeywordBox()->setText(text);
        Form().KeywordBox()->setFocus();
        QTest::keyClick(Form().KeywordBox(), Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        QVERIFY(vesk::test::MakeDataFolder(pane_test::SearchCorpus(), m_data.path().toStdString()));
    }

    void init()
    {
        vesk::CMainFrame::Paths paths;
        paths.dataFolder = m_data.path().toStdString();
        m_frame = std::make_unique<vesk::CMainFrame>(paths);
        m_frame->resize(1200, 800);
        m_frame->show();
    }

    void cleanup() { m_frame.reset(); }

    void enterUnderAChangedKeywordSaysTheResultsAreOld()
    {
        Search(2, QStringLiteral("明月"));  // 詩: 101 pages, two list pages
        QCOMPARE(Form().ListPageCount(), 2);
        const std::vector<vesk::SearchNodeTag> shown = Form().Results();

        // The same text: Enter turns the page, nothing to say.
        PressEnterInTheBox(QStringLiteral("明月"));
        QCOMPARE(m_frame->statusBar()->currentMessage(), QString());

        // Another keyword typed: the page turns as specified, the results
        // stay, and the status bar says whose they are.
        PressEnterInTheBox(QStringLiteral("清風"));
        QCOMPARE(Form().Results().size(), shown.size());
        QCOMPARE(Form().MarkedKeyword(), std::u16string(u"明月"));
        QCOMPARE(m_frame->statusBar()->currentMessage(), vesk::CStaleKeywordNote::NoteText(QStringLiteral("明月")));
        QVERIFY(m_frame->statusBar()->currentMessage().contains(QStringLiteral("検索")));
    }

    void enterWithOneListPageSearchesAndSaysNothing()
    {
        Search(4, QStringLiteral("明月"));  // 卷二: one page
        QCOMPARE(Form().ListPageCount(), 1);
        PressEnterInTheBox(QStringLiteral("照"));
        QCOMPARE(Form().MarkedKeyword(), std::u16string(u"照"));
        QVERIFY(!m_frame->statusBar()->currentMessage().contains(QStringLiteral("前のキーワード")));
    }

private:
    QTemporaryDir m_data;
    std::unique_ptr<vesk::CMainFrame> m_frame;
};

VESK_GUI_TEST_MAIN(StaleKeywordNoteTest)
#include "stale_keyword_note_test.moc"
