// The concordance window's worker on its own thread: a data folder that
// cannot be opened comes back with the result and never reaches the core's
// report hook (whose messages are the GUI's message boxes), and the search it
// runs again is the pane's, several terms and excluded terms included.
#include "gui_test_main.h"
#include "search_pane_fixture.h"

#include "engine/report.h"
#include "pane/keyword_box.h"
#include "window/concordance_commands.h"
#include "window/concordance_worker.h"
#include "pane/pane_layout.h"

#include <QPushButton>
#include <QTemporaryDir>

#include <filesystem>
#include <thread>

using pane_test::PaneUnderTest;

namespace {

struct WorkerRun {
    bool finished = false;
    bool completed = false;
    std::string problem;
    std::vector<vesk::DistributionEntry> distribution;
};

// Runs the worker to its end on a thread of its own, as the window does.
WorkerRun RunWorker(vesk::ConcordanceRequest request)
{
    WorkerRun run;
    vesk::ConcordanceCallbacks callbacks;
    callbacks.distribution = [&run](std::vector<vesk::DistributionEntry> entries) {
        run.distribution = std::move(entries);
    };
    callbacks.batch = [](std::unique_ptr<vesk::OccurrenceBatch>) {};
    callbacks.finished = [&run](bool completed, std::string problem) {
        run.finished = true;
        run.completed = completed;
        run.problem = std::move(problem);
    };
    vesk::ConcordanceWorker worker(std::move(request), std::move(callbacks));
    std::thread thread([&worker] { worker.Run(); });
    thread.join();
    return run;
}

} // namespace

class ConcordanceWorkerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        QVERIFY(vesk::test::MakeDataFolder(pane_test::SearchCorpus(), m_data.path().toStdString()));
    }

    void aFolderThatCannotBeOpenedComesBackWithTheResult()
    {
        // The index missing, then the contents missing beside a sound index.
        QTemporaryDir withoutContents;
        for (const auto& entry : std::filesystem::directory_iterator(m_data.path().toStdString()))
            if (entry.path().filename() != "kav.dir")
                std::filesystem::copy(entry.path(), withoutContents.path().toStdString() / entry.path().filename());
        const std::filesystem::path folders[] = {m_data.path().toStdString() + "/missing",
                                                 withoutContents.path().toStdString()};
        for (const std::filesystem::path& folder : folders) {
            std::vector<std::string> hooked;
            const vesk::ReportHandler previous =
                vesk::SetReportHandler([&hooked](vesk::ReportKind kind, std::string_view text) {
                    if (kind == vesk::ReportKind::Message)
                        hooked.emplace_back(text);
                });
            vesk::ConcordanceRequest request;
            request.dataFolder = folder;
            request.keyword = u"明月";
            const WorkerRun run = RunWorker(request);
            vesk::SetReportHandler(previous);
            QVERIFY(run.finished);
            QVERIFY(!run.completed);
            QCOMPARE(run.problem, std::string("データを開けませんでした。"));
            QVERIFY2(hooked.empty(), hooked.empty() ? "" : hooked.front().c_str());
        }
    }

    void theDistributionCountsThePanesSearch()
    {
        struct Case {
            QString keyword;
            std::uint64_t pages;
            std::uint64_t places;
        };
        // 經 holds 250 pages of 明月 and one of 明月照明月.
        const Case cases[] = {
            {QStringLiteral("明月 照"), 1, 3},
            {QStringLiteral("明月\u3000照"), 1, 3},
            {QStringLiteral("明月 -照"), 249, 249},
            {QStringLiteral("照 明月"), 1, 3},
        };
        for (const Case& c : cases) {
            PaneUnderTest pane(m_data.path().toStdString());
            pane.Select(1);
            pane.form->KeywordBox()->setText(c.keyword);
            QTest::mouseClick(static_cast<QPushButton*>(pane.Control(vesk::ctl::SearchButton)), Qt::LeftButton);
            const WorkerRun run = RunWorker(vesk::ConcordanceRequestFromPane(*pane.form, m_data.path().toStdString()));
            QVERIFY(run.completed);
            QVERIFY(!run.distribution.empty());
            const vesk::DistributionEntry& category = run.distribution.front();
            QCOMPARE(category.name, std::u16string(u"經"));
            QCOMPARE(category.pages, c.pages);
            QCOMPARE(category.places, c.places);
        }
    }

private:
    QTemporaryDir m_data;
};

VESK_GUI_TEST_MAIN(ConcordanceWorkerTest)
#include "concordance_worker_test.moc"
