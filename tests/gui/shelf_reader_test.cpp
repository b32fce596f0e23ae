// A shelf read in the reader window: three data folders built here, the
// category 史 split over the first two. The merged tree, a search whose
// rows come from every member (one summary), a split category as scope, the
// pages of a later member, and moving between a shelf and a data folder.
#include "pane/contents_tree.h"
#include "pane/keyword_box.h"
#include "pane/left_form.h"
#include "pane/sort_list_ctrl.h"
#include "reading/bookmark_store.h"
#include "reading/keyword_history.h"
#include "reading/reading_aids.h"
#include "results/results.h"
#include "shelf/shelf_edit.h"
#include "support/data_folder.h"
#include "support/file_bytes.h"
#include "window/concordance_commands.h"
#include "window/concordance_window.h"
#include "window/occurrence_model.h"
#include "ui/message_box.h"
#include "window/command_ids.h"
#include "window/main_frame.h"
#include "window/reading_navigation.h"
#include "window/vesk_view.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QSlider>
#include <QtTest>

#include <filesystem>
#include <memory>

#include "gui_test_main.h"

namespace fs = std::filesystem;

class ShelfReaderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        using vesk::test::CorpusBuilder;
        m_dir = std::make_unique<vesk::test::TempDir>();
        vesk::InstallCoreReportHandler(); // a refused shelf is told in a message box
        QVERIFY(vesk::test::MakeMarkedDataFolder(CorpusBuilder()
                                                     .Category("經").Work("論語")
                                                     .Volume("學而", {"學而時習之", "有朋自遠方來"})
                                                     .Category("史").Work("漢書")
                                                     .Volume("高帝紀", {"高祖沛豐邑中陽里人也", "學"})
                                                     .Take(),
                                                 Shelf() / "one"));
        QVERIFY(vesk::test::MakeMarkedDataFolder(CorpusBuilder()
                                                     .Category("史").Work("後漢書")
                                                     .Volume("光武帝紀", {"世祖光武皇帝", "學而不思則罔"})
                                                     .Take(),
                                                 Shelf() / "two"));
        QVERIFY(vesk::test::MakeMarkedDataFolder(CorpusBuilder()
                                                     .Category("子").Work("孟子")
                                                     .Volume("梁惠王", {"孟子見梁惠王", "學問之道無他"})
                                                     .Take(),
                                                 Shelf() / "three"));
        std::string problem;
        QVERIFY2(vesk::MakeShelf(Shelf(), {"one", "two", "three"}, problem), problem.c_str());
        QVERIFY(vesk::test::MakeDataFolder(
            CorpusBuilder().Category("集").Work("楚辭").Volume("離騷", {"帝高陽之苗裔兮"}).Take(),
            m_dir->path() / "single"));
    }

    void init()
    {
        m_messages.clear();
        vesk::SetMessageBoxInterceptor([this](const QString& text) { m_messages << text; });
        QSettings().clear();
        vesk::CMainFrame::Paths paths;
        paths.dataFolder = Shelf();
        paths.tempBase = m_dir->path();
        m_frame = std::make_unique<vesk::CMainFrame>(paths);
        m_frame->show();
    }

    void cleanup()
    {
        m_frame.reset();
        vesk::SetMessageBoxInterceptor({});
    }

    void showsOneTreeWithTheSplitCategoryAsOneNode()
    {
        QVERIFY(m_frame->LeftForm()->IsShelf());
        QCOMPARE(ChildNames(nullptr), (QStringList{QStringLiteral("經"), QStringLiteral("史"), QStringLiteral("子")}));
        QTreeWidgetItem* history = Tree()->topLevelItem(1);
        QCOMPARE(ChildNames(history), (QStringList{QStringLiteral("漢書"), QStringLiteral("後漢書")}));
        QCOMPARE(Label(QStringLiteral("scopeLabel"))->text(), QStringLiteral("經"));
        QVERIFY(m_messages.isEmpty());
    }

    void searchesEveryMemberAsOneList()
    {
        vesk::CLeftForm* pane = m_frame->LeftForm();
        pane->SetWholeCorpusScope(true);
        // 學 is on one page of each volume: four pages over three members.
        QCOMPARE(Search(QStringLiteral("學")), QStringList({QStringLiteral("學而"), QStringLiteral("高帝紀"),
                                                            QStringLiteral("光武帝紀"), QStringLiteral("梁惠王")}));
        QVERIFY(Summary().contains(QString::fromStdString(vesk::FormatSummary(4, 4))));

        // The row of the second member shows that member's page, marked.
        QTreeWidgetItem* row = pane->ResultList()->topLevelItem(2);
        pane->ResultList()->setCurrentItem(row);
        pane->ShowSelectedHit();
        QVERIFY(m_frame->TextView()->toPlainText().contains(QStringLiteral("學而不思則罔")));
        QCOMPARE(pane->HitCount(), 1);
        // The citation names the page's own work; the export names each
        // page by its member.
        const QString citation = vesk::ShownPageReference(*pane);
        QVERIFY2(citation.contains(QStringLiteral("後漢書")), qPrintable(citation));
        const fs::path csv = m_dir->path() / "results.csv";
        QVERIFY(vesk::ExportResultRecords(m_frame.get(), pane->Results(), QString::fromStdString(csv.string()),
                                          vesk::TableForm::Csv, pane->ResultMembers()));
        const std::string exported = vesk::test::ReadBytes(csv);
        for (const char* row : {"學而,1,1,1:0", "高帝紀,2,1,1:3", "光武帝紀,2,1,2:1", "梁惠王,2,1,3:1"})
            QVERIFY2(exported.find(row) != std::string::npos, exported.c_str());

        // A keyword found nowhere, and one found in the last member only.
        QCOMPARE(Search(QStringLiteral("天子")).size(), 0);
        QCOMPARE(Search(QStringLiteral("孟子")), QStringList{QStringLiteral("梁惠王")});
        pane->ResultList()->setCurrentItem(pane->ResultList()->topLevelItem(0));
        pane->ShowSelectedHit();
        QVERIFY(m_frame->TextView()->toPlainText().contains(QStringLiteral("孟子見梁惠王")));
    }

    void searchesASplitCategoryInBothMembers()
    {
        Tree()->setCurrentItem(Tree()->topLevelItem(1));
        QCOMPARE(Label(QStringLiteral("scopeLabel"))->text(), QStringLiteral("史"));
        QCOMPARE(Search(QStringLiteral("學")), QStringList({QStringLiteral("高帝紀"), QStringLiteral("光武帝紀")}));
        // A work of the second member alone.
        Tree()->setCurrentItem(Tree()->topLevelItem(1)->child(1));
        QCOMPARE(Search(QStringLiteral("學")), QStringList{QStringLiteral("光武帝紀")});
    }

    void showsTheVolumePagesOfAnyMember()
    {
        QTreeWidgetItem* volume = Tree()->topLevelItem(1)->child(1)->child(0);
        QCOMPARE(volume->text(0), QStringLiteral("光武帝紀"));
        Tree()->setCurrentItem(volume);
        QVERIFY(m_frame->TextView()->toPlainText().contains(QStringLiteral("世祖光武皇帝")));
        Tree()->setCurrentItem(Tree()->topLevelItem(2)->child(0)->child(0));
        QVERIFY(m_frame->TextView()->toPlainText().contains(QStringLiteral("孟子見梁惠王")));
    }

    void stepsVolumesAndPagesOverMemberBoundaries()
    {
        vesk::CLeftForm* pane = m_frame->LeftForm();
        // 高帝紀, the first member's last volume.
        Tree()->setCurrentItem(Tree()->topLevelItem(1)->child(0)->child(0));
        QVERIFY(Text().contains(QStringLiteral("高祖沛豐邑中陽里人也")));
        QVERIFY(vesk::CanGoNextVolume(*pane));

        struct Step {
            bool forward;
            const char* volume;
            const char* firstPage;
        };
        const Step steps[] = {
            {true, "光武帝紀", "世祖光武皇帝"},  // into the second member
            {true, "梁惠王", "孟子見梁惠王"},    // into the third
            {false, "光武帝紀", "世祖光武皇帝"}, // and back
            {false, "高帝紀", "高祖沛豐邑中陽里人也"},
            {false, "學而", "學而時習之"},       // within the first member
        };
        for (const Step& step : steps) {
            vesk::StepVolume(*m_frame, step.forward);
            QCOMPARE(Tree()->SelectedItem()->text(0), QString::fromUtf8(step.volume));
            QVERIFY2(Text().contains(QString::fromUtf8(step.firstPage)), step.volume);
        }
        QVERIFY(!vesk::CanGoPrevVolume(*pane));

        // In the second member: the page step and the slider read its pages.
        vesk::StepVolume(*m_frame, true);
        vesk::StepVolume(*m_frame, true);
        QCOMPARE(Tree()->SelectedItem()->text(0), QStringLiteral("光武帝紀"));
        QVERIFY(vesk::CanGoNextPage(*pane));
        m_frame->RunCommand(vesk::cmd::NextPage);
        QVERIFY(Text().contains(QStringLiteral("學而不思則罔")));
        pane->PageSlider()->setValue(pane->PageSlider()->minimum());
        QVERIFY(Text().contains(QStringLiteral("世祖光武皇帝")));

        // The last volume of the last member ends the shelf.
        Tree()->setCurrentItem(Tree()->topLevelItem(2)->child(0)->child(0));
        QVERIFY(!vesk::CanGoNextVolume(*pane));
        QVERIFY(vesk::CanGoPrevVolume(*pane));
    }

    void bookmarksFindTheirMemberAgain()
    {
        vesk::CLeftForm* pane = m_frame->LeftForm();
        vesk::CReadingAids* aids = m_frame->ReadingAids();
        // A volume page of the second member, and a hit page of the third.
        Tree()->setCurrentItem(Tree()->topLevelItem(1)->child(1)->child(0));
        m_frame->RunCommand(vesk::cmd::NextPage);
        QVERIFY(aids->AddBookmark(QStringLiteral("volume page")));
        pane->SetWholeCorpusScope(true);
        QCOMPARE(Search(QStringLiteral("孟子")), QStringList{QStringLiteral("梁惠王")});
        pane->ResultList()->setCurrentItem(pane->ResultList()->topLevelItem(0));
        pane->ShowSelectedHit();
        QVERIFY(aids->AddBookmark(QStringLiteral("hit page")));
        QCOMPARE(aids->History().Entries().size(), 1);

        // Read from the first member, each opens its own member's page.
        Tree()->setCurrentItem(Tree()->topLevelItem(0)->child(0)->child(0));
        const auto& bookmarks = aids->Bookmarks().m_vecBookmarks;
        QCOMPARE(bookmarks.size(), std::size_t{2});
        const std::optional<vesk::BookmarkTarget> volumePage = aids->Resolve(bookmarks[0]);
        QVERIFY(volumePage);
        QCOMPARE(volumePage->member, std::size_t{1});
        aids->OpenBookmarkedPage(*volumePage);
        QCOMPARE(Tree()->SelectedItem()->text(0), QStringLiteral("光武帝紀"));
        QVERIFY(Text().contains(QStringLiteral("學而不思則罔")));
        const std::optional<vesk::BookmarkTarget> hitPage = aids->Resolve(bookmarks[1]);
        QVERIFY(hitPage);
        QCOMPARE(hitPage->member, std::size_t{2});
        aids->OpenBookmarkedPage(*hitPage);
        QCOMPARE(Tree()->SelectedItem()->text(0), QStringLiteral("梁惠王"));
        QVERIFY(Text().contains(QStringLiteral("孟子見梁惠王")));
        QVERIFY(vesk::CanGoPrevVolume(*pane));
    }

    void concordanceReadsEachRowFromItsMember()
    {
        m_frame->LeftForm()->SetWholeCorpusScope(true);
        QCOMPARE(Search(QStringLiteral("學")).size(), 4);
        m_frame->RunCommand(vesk::cmd::Concordance);
        auto* window = m_frame->findChild<vesk::CConcordanceWindow*>();
        QVERIFY(window);
        if (window->IsFilling()) {
            QSignalSpy finished(window, &vesk::CConcordanceWindow::fillFinished);
            QVERIFY(finished.wait(20000));
        }
        QCOMPARE(window->OccurrenceModel()->rowCount(), 4);
        // Each row's hit page is its own member's: four volumes, each
        // showing its page with 學.
        QStringList shown;
        for (int row = 0; row < 4; ++row) {
            window->OccurrenceView()->selectRow(row);
            QVERIFY(Text().contains(QStringLiteral("學")));
            shown << vesk::ShownPageReference(*m_frame->LeftForm());
        }
        shown.removeDuplicates();
        QVERIFY2(shown.size() == 4, qPrintable(shown.join(u' ')));
        for (const char* volume : {"學而", "高帝紀", "光武帝紀", "梁惠王"})
            QVERIFY2(shown.join(u' ').contains(QString::fromUtf8(volume)), volume);
        // The split category is one row of the distribution, its pages summed.
        QStandardItemModel* distribution = window->DistributionModel();
        QStringList categories;
        for (int row = 0; row < distribution->rowCount(); ++row)
            categories << distribution->item(row, vesk::CConcordanceWindow::NodeName)->text() + QLatin1Char('=') +
                              distribution->item(row, vesk::CConcordanceWindow::Pages)->text();
        QVERIFY2(categories.contains(QStringLiteral("史=2")), qPrintable(categories.join(u' ')));
        window->close();
    }

    void movesBetweenAShelfAndADataFolder()
    {
        const QString shelf = QString::fromStdString(Shelf().string());
        const QString single = QString::fromStdString((m_dir->path() / "single").string());
        QVERIFY(m_frame->OpenDataFolder(single));
        QVERIFY(!m_frame->LeftForm()->IsShelf());
        QCOMPARE(ChildNames(nullptr), QStringList{QStringLiteral("集")});
        QCOMPARE(Search(QStringLiteral("學")).size(), 0);
        QCOMPARE(Search(QStringLiteral("高陽")), QStringList{QStringLiteral("離騷")});

        QVERIFY(m_frame->OpenDataFolder(shelf));
        QVERIFY(m_frame->LeftForm()->IsShelf());
        QCOMPARE(ChildNames(nullptr).size(), 3);
        QCOMPARE(Search(QStringLiteral("高陽")).size(), 0);
        QVERIFY(m_messages.isEmpty());
    }

    void refusesAShelfWithAMemberGoneNamingIt()
    {
        const fs::path broken = m_dir->path() / "broken";
        fs::create_directories(broken);
        QVERIFY(vesk::test::MakeMarkedDataFolder(
            vesk::test::CorpusBuilder().Category("經").Work("詩").Volume("關雎", {"關關雎鳩"}).Take(), broken / "a"));
        QVERIFY(vesk::test::MakeMarkedDataFolder(
            vesk::test::CorpusBuilder().Category("史").Work("記").Volume("本紀", {"黃帝"}).Take(), broken / "b"));
        std::string problem;
        QVERIFY2(vesk::MakeShelf(broken, {"a", "b"}, problem), problem.c_str());
        fs::remove_all(broken / "b");

        QVERIFY(!m_frame->OpenDataFolder(QString::fromStdString(broken.string())));
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages.first().contains(QString::fromStdString((broken / "b").string())));
        // The open shelf stays as it was.
        QCOMPARE(ChildNames(nullptr).size(), 3);
        m_frame->LeftForm()->SetWholeCorpusScope(true);
        QCOMPARE(Search(QStringLiteral("學")).size(), 4);
    }

private:
    fs::path Shelf() const { return m_dir->path() / "shelf"; }
    vesk::CContentsTree* Tree() const { return m_frame->LeftForm()->ContentsTree(); }
    QLabel* Label(const QString& name) const { return m_frame->LeftForm()->findChild<QLabel*>(name); }

    QString Summary() const
    {
        QString text;
        for (const QLabel* label : m_frame->LeftForm()->findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("全部で")))
                text = label->text();
        return text;
    }

    QString Text() const { return m_frame->TextView()->toPlainText(); }

    QStringList ChildNames(const QTreeWidgetItem* parent) const
    {
        QStringList names;
        const int count = parent ? parent->childCount() : Tree()->topLevelItemCount();
        for (int i = 0; i < count; ++i)
            names << (parent ? parent->child(i) : Tree()->topLevelItem(i))->text(0);
        return names;
    }

    // Searches in the scope chosen; the volume column of every row.
    QStringList Search(const QString& keyword)
    {
        vesk::CLeftForm* pane = m_frame->LeftForm();
        pane->KeywordBox()->setText(keyword);
        pane->OnSearch();
        QStringList volumes;
        for (int i = 0; i < pane->ResultList()->topLevelItemCount(); ++i)
            volumes << pane->ResultList()->topLevelItem(i)->text(2);
        return volumes;
    }

    std::unique_ptr<vesk::test::TempDir> m_dir;
    std::unique_ptr<vesk::CMainFrame> m_frame;
    QStringList m_messages;
};

VESK_GUI_TEST_MAIN(ShelfReaderTest)
#include "shelf_reader_test.moc"
