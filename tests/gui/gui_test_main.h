#pragma once
// The set-up of every window test run: an offscreen application whose
// temporary files (and settings) go to a fresh folder of its own that is
// removed afterwards, so a test run never touches the user's own nor another
// test's. VESK_GUI_TEST_MAIN(TestClass) is the usual main(); suites with a
// main() of their own build it from GuiTestRun and NameTestApplication.
#include "ui/app_strings.h"
#include "ui/resource_ids.h"

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace vesk::test {

class GuiTestRun {
public:
    // Before the application: makes the run's folder, prefix-XXXXXX under
    // the system's temporary folder, and points TMPDIR at it. With
    // shareVariable, the folder is handed to child runs of the executable
    // through that environment variable: a child takes its parent's folder
    // and leaves it in place. Asks for the offscreen platform unless another
    // one is set.
    explicit GuiTestRun(const char* prefix, const char* shareVariable = nullptr)
    {
        const char* shared = shareVariable ? std::getenv(shareVariable) : nullptr;
        if (shared && *shared) {
            m_folder = shared;
        } else {
            std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
            if (!mkdtemp(pattern.data()))
                return;
            m_folder = pattern;
            m_own = true;
            if (shareVariable)
                setenv(shareVariable, pattern.c_str(), 1);
        }
        setenv("TMPDIR", m_folder.c_str(), 1);
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    GuiTestRun(const GuiTestRun&) = delete;
    GuiTestRun& operator=(const GuiTestRun&) = delete;
    ~GuiTestRun()
    {
        if (!m_own)
            return;
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }

    // False when the folder could not be made (the run cannot start).
    bool Ready() const { return !m_folder.empty(); }
    const std::filesystem::path& Folder() const { return m_folder; }

    // After the application: the user's settings are kept in the folder.
    void KeepSettingsInFolder() const
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(m_folder.string()));
    }

private:
    std::filesystem::path m_folder;
    bool m_own = false;
};

// After the application: its names as the program sets them, and the
// program's resources.
inline void NameTestApplication()
{
    QApplication::setApplicationName(vesk::kAppTitle);
    QApplication::setOrganizationName(vesk::kSettingsOrganisation);
    vesk::InitResources();
}

} // namespace vesk::test

#define VESK_GUI_TEST_MAIN(TestClass)                                              \
    int main(int argc, char** argv)                                                 \
    {                                                                               \
        vesk::test::GuiTestRun run("vesk-gui-test");                                \
        if (!run.Ready())                                                           \
            return 2;                                                               \
        QStandardPaths::setTestModeEnabled(true);                                   \
        QApplication app(argc, argv);                                               \
        vesk::test::NameTestApplication();                                          \
        run.KeepSettingsInFolder();                                                 \
        TestClass test;                                                             \
        return QTest::qExec(&test, argc, argv);                                     \
    }
