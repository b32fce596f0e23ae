// The core's reports in the GUI: a message reported on the GUI thread opens
// the message box; one reported by a worker thread (here the index failing to
// open a folder that is not there) is logged as a warning, and no box is made
// off the GUI thread.
#include "engine/index.h"
#include "engine/report.h"
#include "gui_test_main.h"
#include "ui/message_box.h"

#include <mutex>
#include <thread>

namespace {

struct Logged {
    std::mutex mutex;
    QStringList warnings;
};

Logged& Log()
{
    static Logged log;
    return log;
}

void KeepWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtWarningMsg)
        return;
    const std::lock_guard lock(Log().mutex);
    Log().warnings << text;
}

} // namespace

class CoreReportsTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        vesk::InstallCoreReportHandler();
        vesk::SetMessageBoxInterceptor([this](const QString& text) { m_boxes << text; });
        m_boxes.clear();
        const std::lock_guard lock(Log().mutex);
        Log().warnings.clear();
    }
    void cleanup()
    {
        vesk::SetMessageBoxInterceptor({});
        vesk::SetReportHandler({});
    }

    void messageOnTheGuiThreadOpensTheBox()
    {
        vesk::ReportMessage(vesk::kMessageCannotOpenData);
        QCOMPARE(m_boxes, QStringList{QString::fromUtf8(vesk::kMessageCannotOpenData.data())});
    }

    void workerMessageIsLoggedNotBoxed()
    {
        const QtMessageHandler previous = qInstallMessageHandler(KeepWarnings);
        int opened = -1;
        std::thread worker([&opened] {
            vesk::CIndex index;
            opened = index.Open("/nonexistent/vesk-data", "Index", vesk::kIndexWhole);
        });
        worker.join();
        qInstallMessageHandler(previous);

        QCOMPARE(opened, 0);
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(u'|')));
        const std::lock_guard lock(Log().mutex);
        QVERIFY(Log().warnings.contains(QString::fromUtf8(vesk::kMessageCannotOpenData.data())));
    }

private:
    QStringList m_boxes;
};

VESK_GUI_TEST_MAIN(CoreReportsTest)

#include "core_reports_test.moc"
