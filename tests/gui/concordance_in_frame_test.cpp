// The concordance window as the main window opens it through "用例一覧…":
// a double-click in 分布 makes the window show the search it started; chosen
// again while minimised it comes back; F3 / Alt+F3 step through the main
// view's hits while it has the keyboard; a switch to another data folder
// closes it (its rows belong to the old folder).
#include "gui_test_main.h"
#include "search_pane_fixture.h"

#include "pane/keyword_box.h"
#include "window/command_ids.h"
#include "window/concordance_window.h"
#include "window/main_frame.h"
#include "window/occurrence_model.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>

#include <memory>

namespace cmd = vesk::cmd;
namespace ctl = vesk::ctl;

class ConcordanceInFrameTest : public QObject {
    Q_OBJECT

    vesk::CConcordanceWindow* Window() const { return m_frame->findChild<vesk::CConcordanceWindow*>(); }

    // Searches keyword in the scope of record and opens the concordance;
    // returns once its rows are all read.
    vesk::CConcordanceWindow* SearchAndOpen(int record, const QString& keyword)
    {
        vesk::CLeftForm& form = *m_frame->LeftForm();
        form.ContentsTree()->setCurrentItem(form.ContentsTree()->ItemOfRecord(record));
        form.KeywordBox()->setText(keyword);
        QTest::mouseClick(static_cast<QPushButton*>(form.Control(ctl::SearchButton)), Qt::LeftButton);
        m_frame->RunCommand(cmd::Concordance);
        vesk::CConcordanceWindow* window = Window();
        if (window && window->IsFilling()) {
            QSignalSpy finished(window, &vesk::CConcordanceWindow::fillFinished);
            finished.wait(20000);
        }
        return window;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_data.isValid() && m_other.isValid());
        QVERIFY(vesk::test::MakeDataFolder(pane_test::SearchCorpus(), m_data.path().toStdString()));
        QVERIFY(vesk::test::MakeDataFolder(
            vesk::test::CorpusBuilder().Category("史").Work("記").Volume("本紀", {"明月"}).Take(),
            m_other.path().toStdString()));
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

    // 詩 (record 2) has 101 pages with 102 places of 明月; its work 書
    // (record 5) 149 pages and places.
    void doubleClickInTheDistributionShowsTheNewSearch()
    {
        vesk::CConcordanceWindow* window = SearchAndOpen(2, QStringLiteral("明月"));
        QVERIFY(window);
        QCOMPARE(window->OccurrenceModel()->rowCount(), 102);
        QSignalSpy finished(window, &vesk::CConcordanceWindow::fillFinished);
        // The context chosen in the window stays for the new search.
        auto* context = window->findChild<QSpinBox*>();
        context->setValue(20);
        emit context->editingFinished();
        QVERIFY(finished.wait(20000));
        finished.clear();
        QStandardItemModel& tree = *window->DistributionModel();
        const QModelIndex work = tree.index(1, 0, tree.index(0, 0));
        QCOMPARE(tree.data(work).toString(), QStringLiteral("書"));
        emit window->DistributionView()->doubleClicked(work);
        QCOMPARE(m_frame->LeftForm()->Results().size(), std::size_t{149});
        QVERIFY(finished.wait(20000));
        QCOMPARE(window->OccurrenceModel()->rowCount(), 149);
        QVERIFY(window->Summary()->text().contains(QStringLiteral("149")));
        QVERIFY(!window->Summary()->text().contains(QStringLiteral("102")));
        QCOMPARE(context->value(), 20);
        QCOMPARE(window->ContextChars(), 20);
    }

    void chosenAgainWhileMinimisedItComesBack()
    {
        vesk::CConcordanceWindow* window = SearchAndOpen(2, QStringLiteral("明月"));
        QVERIFY(window);
        window->showMinimized();
        QVERIFY(window->isMinimized());
        m_frame->RunCommand(cmd::Concordance);
        QCOMPARE(Window(), window);
        QVERIFY(window->isVisible());
        QVERIFY(!window->isMinimized());
    }

    void hitKeysActOnTheMainViewFromTheConcordance()
    {
        vesk::CConcordanceWindow* window = SearchAndOpen(4, QStringLiteral("明月")); // 卷二: 明月照明月
        QVERIFY(window);
        QCOMPARE(window->OccurrenceModel()->rowCount(), 2);
        window->OccurrenceView()->selectRow(0);
        vesk::CLeftForm& form = *m_frame->LeftForm();
        QCOMPARE(form.CurrentHit(), 0);
        window->activateWindow();
        window->OccurrenceView()->setFocus();
        QTest::keyClick(window->OccurrenceView(), Qt::Key_F3);
        QCOMPARE(form.CurrentHit(), 1);
        QVERIFY(m_frame->TextView()->GetLocationURL().endsWith(QStringLiteral("#0001")));
        QTest::keyClick(window->OccurrenceView(), Qt::Key_F3, Qt::AltModifier);
        QCOMPARE(form.CurrentHit(), 0);
    }

    void aDataFolderSwitchClosesIt()
    {
        QPointer<vesk::CConcordanceWindow> window = SearchAndOpen(2, QStringLiteral("明月"));
        QVERIFY(window);
        QVERIFY(m_frame->OpenDataFolder(m_other.path()));
        QTRY_VERIFY(!window);  // closed and gone (it deletes itself on close)
        // Chosen again it starts over for the new folder's search.
        window = SearchAndOpen(1, QStringLiteral("明月"));
        QVERIFY(window);
        QCOMPARE(window->OccurrenceModel()->rowCount(), 1);
    }

private:
    QTemporaryDir m_data;
    QTemporaryDir m_other;
    std::unique_ptr<vesk::CMainFrame> m_frame;
};

VESK_GUI_TEST_MAIN(ConcordanceInFrameTest)
#include "concordance_in_frame_test.moc"
