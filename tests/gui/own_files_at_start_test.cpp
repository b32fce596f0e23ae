// The program started as a user starts it (the real executable, offscreen)
// on damaged or planted files of its own: a settings file that is a symlink
// to another file, that is damaged, that is a FIFO, whose search history
// claims 999,999,999 entries; a bookmark file that is a FIFO or a symlink to
// /dev/zero. Each time the program must come up, end in order on SIGTERM
// within a time limit, write through no link and keep the unusable file
// aside with its bytes.
#include "gui_test_main.h"

#include "reading/bookmark_store.h"
#include "reading/keyword_history.h"
#include "support/data_folder.h"
#include "ui/app_strings.h"
#include "window/settings_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QtTest>

#include <functional>

#include <signal.h>
#include <sys/stat.h>

namespace vesk {
namespace {

namespace fs = std::filesystem;

constexpr int kStartLimitMs = 60000;  // the page folder appears: the window is being built
constexpr int kEndLimitMs = 20000;    // SIGTERM to exit

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The names the file was kept aside under, beside it.
QStringList Aside(const QString& file)
{
    const QFileInfo info(file);
    return QDir(info.absolutePath())
        .entryList({info.fileName() + QStringLiteral(".damaged-*")}, QDir::AllEntries | QDir::System | QDir::Hidden);
}

struct Case {
    const char* name;
    std::function<void(const QString& settings, const QString& bookmarks)> prepare;
    std::function<void(const QString& settings, const QString& bookmarks)> check;
};

} // namespace

class OwnFilesAtStartTest : public QObject {
    Q_OBJECT

    test::TempDir m_dir;
    fs::path m_data;

    QString ConfigFolder() const { return QString::fromStdString((m_dir / "config").string()); }
    QString SettingsFile() const { return SettingsFilePath(ConfigFolder(), kSettingsOrganisation, kAppTitle); }
    QString BookmarkFile() const { return CBookmarkStore(m_data, ConfigFolder()).FilePath(); }

    // Starts the program, waits until it builds its window (its page folder
    // appears), ends it with SIGTERM and returns how long it took to end.
    void RunAndTerminate()
    {
        const QString temp = QString::fromStdString((m_dir / "tmp").string());
        QDir(temp).removeRecursively();
        QVERIFY(QDir().mkpath(temp));
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), ConfigFolder());
        environment.insert(QStringLiteral("TMPDIR"), temp);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(VESK_BIN_DIR "/vesk"),
                      {QStringLiteral("--no-splash"), QStringLiteral("--data"), QString::fromStdString(m_data.string())});
        QVERIFY(program.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        while (QDir(temp).entryList({QStringLiteral("vesk-*")}, QDir::Dirs).isEmpty() &&
               clock.elapsed() < kStartLimitMs && program.state() == QProcess::Running)
            QTest::qWait(50);
        const bool started = program.state() == QProcess::Running &&
                             !QDir(temp).entryList({QStringLiteral("vesk-*")}, QDir::Dirs).isEmpty();
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        const bool ended = program.waitForFinished(kEndLimitMs);
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        QVERIFY2(started, "the program did not get as far as building its window");
        QVERIFY2(ended, "the program did not end within the time limit after SIGTERM");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        // Ended in order: the page folder went with the pane.
        QVERIFY(QDir(temp).entryList({QStringLiteral("vesk-*")}, QDir::Dirs).isEmpty());
    }

private slots:
    void initTestCase()
    {
        m_data = m_dir / "data";
        QVERIFY(test::MakeDataFolder(
            test::CorpusBuilder().Category("經").Work("詩").Volume("卷一", {"清風明月", "白雲"}).Take(), m_data));
    }

    void init() { QVERIFY(QDir(ConfigFolder()).removeRecursively()); }

    void startsAndEndsOnItsOwnDamagedFiles_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < static_cast<int>(Cases().size()); ++i)
            QTest::newRow(Cases()[static_cast<std::size_t>(i)].name) << i;
    }

    void startsAndEndsOnItsOwnDamagedFiles()
    {
        QFETCH(int, index);
        const Case& one = Cases()[static_cast<std::size_t>(index)];
        one.prepare(SettingsFile(), BookmarkFile());
        if (QTest::currentTestFailed())
            return;
        RunAndTerminate();
        if (QTest::currentTestFailed())
            return;
        one.check(SettingsFile(), BookmarkFile());
    }

private:
    const std::vector<Case>& Cases()
    {
        static const QByteArray victim("root:x:0:0:root:/root:/bin/bash\n");
        static const QByteArray damaged("[SplitterWnd]\nPanes_0=-1 300 -1 100\n\xff\xfe garbage without a key\n");
        static const std::vector<Case> cases = {
            {"settings file is a symlink to another file",
             [this](const QString& settings, const QString&) {
                 WriteAll(ConfigFolder() + QStringLiteral("/victim"), victim);
                 QDir().mkpath(QFileInfo(settings).absolutePath());
                 QVERIFY(QFile::link(ConfigFolder() + QStringLiteral("/victim"), settings));
             },
             [this](const QString& settings, const QString&) {
                 QCOMPARE(ReadAll(ConfigFolder() + QStringLiteral("/victim")), victim);
                 const QFileInfo written(settings);
                 QVERIFY(!written.isSymLink());
                 QVERIFY(ReadAll(settings).contains("[SplitterWnd]"));
                 const QStringList aside = Aside(settings);
                 QCOMPARE(aside.size(), 1);
                 QVERIFY(QFileInfo(QFileInfo(settings).absolutePath() + QLatin1Char('/') + aside.front()).isSymLink());
             }},
            {"settings file is damaged",
             [](const QString& settings, const QString&) { WriteAll(settings, damaged); },
             [](const QString& settings, const QString&) {
                 const QStringList aside = Aside(settings);
                 QCOMPARE(aside.size(), 1);
                 QCOMPARE(ReadAll(QFileInfo(settings).absolutePath() + QLatin1Char('/') + aside.front()), damaged);
                 QVERIFY(ReadAll(settings).contains("[SplitterWnd]"));
             }},
            {"settings file is a FIFO",
             [](const QString& settings, const QString&) {
                 QDir().mkpath(QFileInfo(settings).absolutePath());
                 QCOMPARE(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);
             },
             [](const QString& settings, const QString&) {
                 QCOMPARE(Aside(settings).size(), 1);
                 QVERIFY(QFileInfo(settings).isFile());
             }},
            {"search history claims 999,999,999 entries",
             [this](const QString& settings, const QString&) {
                 QDir().mkpath(QFileInfo(settings).absolutePath());
                 QSettings file(settings, QSettings::IniFormat);
                 const QString group = CKeywordHistory::GroupOf(m_data);
                 file.setValue(group + QStringLiteral("/entries/size"), 999999999);
                 file.setValue(group + QStringLiteral("/entries/1/keyword"), QStringLiteral("明月"));
                 file.sync();
                 QCOMPARE(file.status(), QSettings::NoError);
             },
             [](const QString& settings, const QString&) { QVERIFY(Aside(settings).isEmpty()); }},
            {"bookmark file is a FIFO",
             [](const QString&, const QString& bookmarks) {
                 QDir().mkpath(QFileInfo(bookmarks).absolutePath());
                 QCOMPARE(::mkfifo(QFile::encodeName(bookmarks).constData(), 0600), 0);
             },
             [](const QString&, const QString& bookmarks) {
                 QVERIFY(!QFileInfo::exists(bookmarks));
                 QCOMPARE(Aside(bookmarks).size(), 1);
             }},
            {"bookmark file is a symlink to /dev/zero",
             [](const QString&, const QString& bookmarks) {
                 QDir().mkpath(QFileInfo(bookmarks).absolutePath());
                 QVERIFY(QFile::link(QStringLiteral("/dev/zero"), bookmarks));
             },
             [](const QString&, const QString& bookmarks) {
                 QVERIFY(!QFileInfo(bookmarks).isSymLink());
                 QCOMPARE(Aside(bookmarks).size(), 1);
             }},
        };
        return cases;
    }
};

} // namespace vesk

VESK_GUI_TEST_MAIN(vesk::OwnFilesAtStartTest)
#include "own_files_at_start_test.moc"
