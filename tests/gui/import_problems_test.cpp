// The import dialog on inputs with problems: the warnings of a sound import
// listed in Japanese (and copied as listed), a failed import said in
// Japanese from the importer's problem lines, pointing to the dialog's
// 文字コード box for text it could not decode, and a data folder left beside
// the source corpus of another import named. The dialog runs the real
// vesk-import; the line parser is checked on its own too.
#include "support/data_folder.h"
#include "window/import_dlg.h"
#include "window/import_problem.h"

#include <QClipboard>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <memory>

#include "gui_test_main.h"

namespace fs = std::filesystem;

class ImportProblemsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_dir = std::make_unique<vesk::test::TempDir>(); }

    void problemLinesAreParsedAndSaidInJapanese()
    {
        struct Case {
            const char* line;
            bool parsed;
            QString text;
        };
        const std::vector<Case> cases = {
            {"problem\twarning\tempty-file\t/t/a.txt\t0\tno text", true,
             QStringLiteral("警告：/t/a.txt：本文のないファイルです。巻は作りません。")},
            {"problem\terror\tnot-decodable\t/t/b.txt\t3\tbyte offset 9: not valid UTF-8", true,
             QStringLiteral("エラー：/t/b.txt（3 行目）：選んだ文字コードでは読めない文字があります。"
                            "「文字コード」欄でこのファイルの文字コード（big5、gbk など）を選んでやり直して下さい。")},
            {"problem\terror\tsome-new-kind\t\t0\tan English message", true,
             QStringLiteral("エラー：an English message")},
            {"progress read 1 2", false, {}},
            {"problem\twarning\tempty-file\t/t/a.txt", false, {}},
        };
        for (const Case& c : cases) {
            const auto problem = vesk::ParseImportProblem(QString::fromUtf8(c.line));
            QCOMPARE(problem.has_value(), c.parsed);
            if (problem)
                QCOMPARE(vesk::ImportProblemText(*problem), c.text);
        }
    }

    void warningsOfASoundImportAreListedAndCopied()
    {
        const fs::path input = m_dir->path() / "texts";
        Write(input / "周易/a.txt", "乾元亨利貞\n");
        Write(input / "周易/b.txt", "");
        Write(input / "周易/c.txt", "坤元亨）利牝馬之貞\n");
        vesk::CImportDlg dialog({});
        dialog.SetRequest(QStringLiteral("text"), QString::fromStdString(input.string()),
                          QString::fromStdString((m_dir->path() / "sound").string()));
        QSignalSpy finished(&dialog, &vesk::CImportDlg::Finished);
        QVERIFY(dialog.Start());
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().first().toBool(), true);
        const QStringList lines = dialog.ProblemLines();
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith(QStringLiteral("警告：")) && lines[0].contains(QStringLiteral("b.txt")), qPrintable(lines[0]));
        QVERIFY2(lines[1].contains(QStringLiteral("c.txt（1 行目）：注の括弧が対応していません")), qPrintable(lines[1]));
        QVERIFY(dialog.StatusText().contains(QStringLiteral("警告 2 件")));
        auto* list = dialog.findChild<QPlainTextEdit*>(QStringLiteral("importProblems"));
        QVERIFY(list && !list->isHidden());
        QCOMPARE(list->toPlainText(), lines.join(QLatin1Char('\n')));
        dialog.CopyProblems();
        QCOMPARE(QApplication::clipboard()->text(), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }

    void aFailedImportIsSaidInJapaneseAndPointsToTheEncoding()
    {
        const fs::path input = m_dir->path() / "big5";
        // 子曰 in Big5, read as UTF-8.
        Write(input / "論語/a.txt", "\xA4\x6C\xA4\xEA\n");
        Write(input / "論語/b.txt", "學而\n\xA4\x6C\n");
        vesk::CImportDlg dialog({});
        dialog.SetRequest(QStringLiteral("text"), QString::fromStdString(input.string()),
                          QString::fromStdString((m_dir->path() / "failed").string()));
        dialog.show();
        QSignalSpy finished(&dialog, &vesk::CImportDlg::Finished);
        QVERIFY(dialog.Start());
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().first().toBool(), false);
        const QString status = dialog.StatusText();
        QVERIFY2(status.startsWith(QStringLiteral("取り込めませんでした。何も書き込まれていません。エラー：")), qPrintable(status));
        QVERIFY2(status.contains(QStringLiteral("「文字コード」欄")), qPrintable(status));
        QVERIFY2(!status.contains(QStringLiteral("UTF-8")) && !status.contains(QStringLiteral("--encoding")),
                 qPrintable(status));
        const QStringList lines = dialog.ProblemLines();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[1].contains(QStringLiteral("b.txt（2 行目）")));
        auto* encoding = dialog.findChild<QComboBox*>(QStringLiteral("importEncoding"));
        QVERIFY(encoding);
        QCOMPARE(dialog.focusWidget(), encoding);
        QVERIFY(!fs::exists(m_dir->path() / "failed"));
    }

    // A data folder beside a source corpus of another import (an import
    // killed between putting the two in place) is named when the dialog's
    // import to it fails.
    void aDataFolderBesideAnotherImportsSourceIsNamed()
    {
        const fs::path input = m_dir->path() / "pair-texts";
        Write(input / "論語/a.txt", "子曰學而時習之\n");
        const auto import = [&](const fs::path& destination, bool ok) {
            vesk::CImportDlg dialog({});
            dialog.SetRequest(QStringLiteral("text"), QString::fromStdString(input.string()),
                              QString::fromStdString(destination.string()));
            QSignalSpy finished(&dialog, &vesk::CImportDlg::Finished);
            if (!dialog.Start() || !finished.wait(60000) || finished.first().first().toBool() != ok)
                return QStringLiteral("<the import did not end as expected>");
            return dialog.StatusText();
        };
        const fs::path first = m_dir->path() / "pair", second = m_dir->path() / "pair2";
        QVERIFY(!import(first, true).contains(QStringLiteral("別々の取り込み")));
        import(second, true);
        fs::remove_all(m_dir->path() / "pair-source");
        fs::rename(m_dir->path() / "pair2-source", m_dir->path() / "pair-source");
        const QString status = import(first, false);
        QVERIFY2(status.contains(QStringLiteral("このデータフォルダとソース（")) &&
                     status.contains(QStringLiteral("は別々の取り込みのものです。もう一度取り込んで下さい。")),
                 qPrintable(status));
    }

private:
    static void Write(const fs::path& path, std::string_view bytes)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::unique_ptr<vesk::test::TempDir> m_dir;
};

VESK_GUI_TEST_MAIN(ImportProblemsTest)
#include "import_problems_test.moc"
