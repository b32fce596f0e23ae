// The vertical reading view in the main window: the toggle and its setting,
// hits and their steps, selection and the limited copy, the character
// information of a selection, and printing read back from a PDF.
#include "gui_test_main.h"

#include "pane/contents_tree.h"
#include "pane/keyword_box.h"
#include "pane/left_form.h"
#include "pane/sort_list_ctrl.h"
#include "reading/char_info_label.h"
#include "reading/reading_aids.h"
#include "support/data_folder.h"
#include "ui/message_box.h"
#include "window/command_ids.h"
#include "window/main_frame.h"
#include "window/vertical_mode.h"
#include "window/vertical_view.h"
#include "window/vesk_view.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolBar>

#include <algorithm>
#include <map>

namespace cmd = vesk::cmd;
namespace ctl = vesk::ctl;

namespace {

// 60 lines of 20 characters, 明月 in the 3rd, the 30th and the 58th.
std::string LongPoem()
{
    std::string cell = "<h4>月夜</h4>";
    for (int line = 1; line <= 60; ++line) {
        const bool hit = line == 3 || line == 30 || line == 58;
        cell += "<p>" + std::string(hit ? "明月" : "清風") + "松間照，清泉石上流。竹喧歸浣女，蓮動</p>";
    }
    return cell;
}

std::string LongLine()
{
    std::string cell = "<p>";
    for (int i = 0; i < 100; ++i)
        cell += "天地玄黃";
    return cell + "</p>";
}

// Turns what a PDF's text gives back into the characters drawn: vertical
// presentation forms and Kangxi radicals into the ideographs and stops.
QString Normalised(QString text)
{
    static const std::map<char16_t, char16_t> kForms = {
        {0xFE10, u'，'}, {0xFE11, u'、'}, {0xFE12, u'。'}, {0xFE35, u'（'}, {0xFE36, u'）'},
        {0xFE41, u'「'}, {0xFE42, u'」'}, {0xFE43, u'『'}, {0xFE44, u'』'},
        // Kangxi radicals a font's ToUnicode table may give for these.
        {0x2F49, u'月'}, {0x2F5D, u'玄'}, {0x2F9F, u'黃'}, {0x2F1F, u'土'}, {0x2FAA, u'青'},
        {0x2F75, u'竹'}, {0x2F65, u'田'}, {0x2FCA, u'風'}, {0x2F2B, u'夕'}, {0x2F4C, u'止'},
    };
    for (QChar& c : text) {
        const auto found = kForms.find(c.unicode());
        if (found != kForms.end())
            c = QChar(found->second);
    }
    return text;
}

// The text of a PDF page by page, in columns from right to left, read from
// `pdftotext -bbox`: every word is placed by its box, words whose centres lie
// within half a character of each other across make one column.
QStringList ColumnsOfPdf(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000))
        return {};
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    QStringList pages;
    static const QRegularExpression pageTag(QStringLiteral("<page "));
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    for (const QString& page : html.split(pageTag).mid(1)) {
        struct Word {
            double x, y, size;
            QString text;
        };
        std::vector<Word> words;
        for (auto match = word.globalMatch(page); match.hasNext();) {
            const auto m = match.next();
            const double x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble();
            const double x1 = m.captured(3).toDouble(); // yMax, captured(4), is not needed
            words.push_back({(x0 + x1) / 2, y0, std::max(x1 - x0, 1.0), m.captured(5)});
        }
        std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) { return a.x > b.x; });
        std::vector<std::vector<Word>> columns;
        for (const Word& w : words) {
            if (columns.empty() || columns.back().front().x - w.x > w.size / 2)
                columns.emplace_back();
            columns.back().push_back(w);
        }
        QString text;
        for (auto& column : columns) {
            std::sort(column.begin(), column.end(), [](const Word& a, const Word& b) { return a.y < b.y; });
            for (const Word& w : column)
                text += w.text;
        }
        pages << Normalised(text);
    }
    return pages;
}

} // namespace

class VerticalViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        const auto corpus = vesk::test::CorpusBuilder()
                                .Category("經")
                                .Work("詩")
                                .Volume("卷一", {LongPoem(), LongLine(),
                                                 "<p>甲\xf0\xa0\x80\x80乙" + vesk::test::Note("注文一二三") + "丙</p>",
                                                 "<p>丁戊" + vesk::test::Note("一二三四五") + "己庚</p>"})
                                .Take();
        QVERIFY(vesk::test::MakeDataFolder(corpus, m_data.path().toStdString()));
    }

    void init()
    {
        QSettings().remove(QStringLiteral("View/Vertical"));
        m_messages.clear();
        vesk::SetMessageBoxInterceptor([this](const QString& text) { m_messages << text; });
        MakeFrame();
    }

    void cleanup()
    {
        m_frame.reset();
        vesk::SetMessageBoxInterceptor({});
    }

    void toggleSwitchesViewsAndIsRemembered()
    {
        QAction* toggle = m_frame->CommandAction(cmd::VerticalView);
        QVERIFY(toggle && toggle->isCheckable());
        QCOMPARE(toggle->text(), QStringLiteral("縦書き(&V)"));
        QVERIFY(m_frame->VerticalToolBar()->actions().contains(toggle));
        QVERIFY(!m_frame->VerticalShown());
        Open(3);
        m_frame->RunCommand(cmd::VerticalView);
        QVERIFY(m_frame->VerticalShown());
        QVERIFY(m_frame->VerticalView()->isVisible());
        QVERIFY(!m_frame->TextView()->isVisible());
        QCOMPARE(m_frame->VerticalView()->GetLocationURL(), m_frame->TextView()->GetLocationURL());
        QVERIFY(m_frame->VerticalView()->Page().text.size() > 1000);
        // The toolbars are hidden and shown together.
        m_frame->RunCommand(cmd::ViewToolbar);
        QVERIFY(!m_frame->VerticalToolBar()->isVisible());
        m_frame->RunCommand(cmd::ViewToolbar);
        QVERIFY(m_frame->VerticalToolBar()->isVisible());
        // The reading size is the horizontal view's, taken at each switch.
        m_frame->RunCommand(cmd::VerticalView);
        QFont larger = m_frame->TextView()->document()->defaultFont();
        larger.setPixelSize(24);
        m_frame->TextView()->document()->setDefaultFont(larger);
        const std::uint32_t columns = m_frame->VerticalView()->PageLayout().columns;
        m_frame->RunCommand(cmd::VerticalView);
        QCOMPARE(m_frame->VerticalView()->ReadingPixels(), 24.0);
        QVERIFY(m_frame->VerticalView()->PageLayout().columns > columns);
        // A new window starts as the last one was left.
        MakeFrame();
        QVERIFY(m_frame->VerticalShown());
        m_frame->RunCommand(cmd::VerticalView);
        QVERIFY(!m_frame->VerticalShown());
        MakeFrame();
        QVERIFY(!m_frame->VerticalShown());
    }

    void hitStepsScrollTheHitsColumnIntoView()
    {
        m_frame->RunCommand(cmd::VerticalView);
        Search(QStringLiteral("明月"));
        vesk::CVerticalView* view = m_frame->VerticalView();
        const QString hitFile = m_frame->LeftForm()->HitFile();
        QCOMPARE(view->GetLocationURL(), hitFile + QStringLiteral("#0000"));
        const vesk::vertical::PageText& page = view->Page();
        QCOMPARE(std::count_if(page.styles.begin(), page.styles.end(), [](auto s) { return s.hit; }), 6);
        QCOMPARE(page.anchors.size(), std::size_t{3});
        const QRect visible = view->viewport()->rect();
        for (int hit = 0; hit < 3; ++hit) {
            QCOMPARE(view->GetLocationURL(), hitFile + QStringLiteral("#%1").arg(hit, 4, 10, QLatin1Char('0')));
            const auto anchor = page.anchors[static_cast<std::size_t>(hit)];
            const std::int32_t cell = view->PageLayout().CellAtOrAfter(anchor.position);
            QVERIFY(cell >= 0);
            const QRectF box = view->CellBox(static_cast<std::size_t>(cell));
            QVERIFY2(QRectF(visible).contains(box), qPrintable(QStringLiteral("hit %1 at %2").arg(hit).arg(box.x())));
            QTest::keyClick(m_frame.get(), Qt::Key_F3);
        }
        // The page is wider than the view: the last hit is not in the first screen.
        QVERIFY(view->horizontalScrollBar()->value() > 0);
        QTest::keyClick(m_frame.get(), Qt::Key_F3, Qt::AltModifier);
        QCOMPARE(view->GetLocationURL(), hitFile + QStringLiteral("#0001"));
        // A concordance row asks the pane for its occurrence: the first page, anchor 2.
        view->horizontalScrollBar()->setValue(0);
        QVERIFY(m_frame->LeftForm()->ShowHitPage(0, 2));
        QCOMPARE(view->GetLocationURL(), m_frame->LeftForm()->HitFile() + QStringLiteral("#0002"));
        const std::int32_t last = view->PageLayout().CellAtOrAfter(view->Page().anchors[2].position);
        QVERIFY(QRectF(visible).contains(view->CellBox(static_cast<std::size_t>(last))));
        // Back to the horizontal view, which has followed all along.
        const QString shown = view->GetLocationURL();
        m_frame->RunCommand(cmd::VerticalView);
        QCOMPARE(m_frame->TextView()->GetLocationURL(), shown);
    }

    void switchingKeepsTheTextInView()
    {
        Open(3);
        m_frame->RunCommand(cmd::VerticalView);
        vesk::CVerticalView* view = m_frame->VerticalView();
        // Scrolled to the 20th line; the horizontal view then shows it at
        // its top, and the vertical view comes back to it (a line is 20
        // characters and a separator; one line either way is allowed).
        view->ScrollToPosition(view->Page().blocks[20].begin);
        const std::size_t before = view->FirstVisiblePosition();
        QVERIFY(before > 0);
        m_frame->RunCommand(cmd::VerticalView);
        const std::size_t shown = vesk::CVerticalMode::HorizontalFirstVisible(*m_frame->TextView());
        const std::size_t beforeCounted = before - 20; // minus the separators before it
        QVERIFY2(shown + 21 >= beforeCounted && shown <= beforeCounted + 21,
                 qPrintable(QStringLiteral("%1 %2").arg(shown).arg(beforeCounted)));
        m_frame->RunCommand(cmd::VerticalView);
        const std::size_t back = view->FirstVisiblePosition();
        QVERIFY2(back + 21 >= before && back <= before + 21, qPrintable(QStringLiteral("%1 %2").arg(back).arg(before)));
    }

    void copyIsLimitedAsInTheHorizontalView()
    {
        Open(3);
        m_frame->RunCommand(cmd::NextPage);
        m_frame->RunCommand(cmd::VerticalView);
        vesk::CVerticalView* view = m_frame->VerticalView();
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("before"));
        // Ctrl+C is refused in the view; its Ctrl tells how to copy.
        view->SelectAllText();
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("before"));
        QCOMPARE(m_messages, QStringList{vesk::kMessageUseRightButton});
        // 400 characters of two code-page bytes: 300 are copied.
        m_frame->RunCommand(cmd::Copy);
        QString expected;
        for (int i = 0; i < 75; ++i)
            expected += QStringLiteral("天地玄黃");
        QCOMPARE(clipboard->text(), expected);
        view->CopyWithCitation();
        QVERIFY(clipboard->text().startsWith(expected + QLatin1Char('\n')));
        QVERIFY(clipboard->text().size() > expected.size() + 2);
    }

    void mouseSelectsAlongTheColumnAndRareCharactersStayWhole()
    {
        Open(3);
        m_frame->RunCommand(cmd::NextPage);
        m_frame->RunCommand(cmd::NextPage);
        m_frame->RunCommand(cmd::VerticalView);
        vesk::CVerticalView* view = m_frame->VerticalView();
        const auto& page = view->Page();
        QCOMPARE(page.text.substr(0, 3), std::u32string(U"甲\U00020000乙"));
        // From the top of the first cell to the bottom of the second.
        const QPoint from = view->CellBox(0).center().toPoint() - QPoint(0, 4);
        const QPoint to = view->CellBox(1).center().toPoint() + QPoint(0, 4);
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view->viewport(), to);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
        QCOMPARE(view->SelectedText(), QString::fromUcs4(U"甲\U00020000", 2));
        // Shift and Down go on along the column.
        QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(view->SelectedText(), QString::fromUcs4(U"甲\U00020000乙", 3));
        // One character above U+FFFF: the character information shows it.
        view->Select(1, 2);
        QCOMPARE(m_frame->TextView()->textCursor().selectedText(), QString::fromUcs4(U"\U00020000", 1));
        QVERIFY(!m_frame->ReadingAids()->CharInfo()->text().isEmpty());
        // The note's five characters are set in two lines beside 乙 and 丙.
        const auto& layout = view->PageLayout();
        int noteCells = 0;
        for (const auto& cell : layout.cells)
            noteCells += cell.place != vesk::vertical::CellPlace::Full ? 1 : 0;
        QCOMPARE(noteCells, 5);
        // The next page has as many characters, its note elsewhere: laid out anew.
        m_frame->RunCommand(cmd::NextPage);
        QCOMPARE(view->Page().text, std::u32string(U"丁戊一二三四五己庚"));
        for (const auto& cell : view->PageLayout().cells) {
            const bool note = view->Page().styles[cell.text].kind == vesk::vertical::CharKind::Note;
            QCOMPARE(cell.place != vesk::vertical::CellPlace::Full, note);
        }
    }

    void printsColumnsRightToLeft()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        Open(3);
        m_frame->RunCommand(cmd::VerticalView);
        vesk::CVerticalView* view = m_frame->VerticalView();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        view->PrintPage(&printer);
        const QStringList pages = ColumnsOfPdf(pdf);
        QVERIFY(!pages.isEmpty());
        QString expected = QString::fromUcs4(view->Page().text.data(), static_cast<qsizetype>(view->Page().text.size()));
        expected.remove(QLatin1Char('\n'));
        QCOMPARE(pages.join(QString()), expected);
        // The selection alone: the 30th line.
        const auto& block = view->Page().blocks[30];
        view->Select(block.begin, block.end);
        printer.setPrintRange(QPrinter::Selection);
        view->PrintPage(&printer);
        QCOMPARE(ColumnsOfPdf(pdf), QStringList{QStringLiteral("明月松間照，清泉石上流。竹喧歸浣女，蓮動")});
    }

private:
    void MakeFrame()
    {
        m_frame.reset();
        vesk::CMainFrame::Paths paths;
        paths.dataFolder = m_data.path().toStdString();
        paths.programFolder = m_data.path().toStdString();
        m_frame = std::make_unique<vesk::CMainFrame>(paths);
        m_frame->resize(1000, 700);
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    }

    // Opens the volume of record (its first page); the volume is record 3.
    void Open(int record)
    {
        vesk::CContentsTree* tree = m_frame->LeftForm()->ContentsTree();
        tree->setCurrentItem(tree->ItemOfRecord(record));
        QCOMPARE(m_frame->LeftForm()->ReadingRecord(), record);
    }

    void Search(const QString& keyword)
    {
        Open(3);
        vesk::CLeftForm* form = m_frame->LeftForm();
        form->SetCurrentTab(1);
        form->KeywordBox()->setText(keyword);
        QTest::mouseClick(static_cast<QPushButton*>(form->Control(ctl::SearchButton)), Qt::LeftButton);
        QVERIFY(form->ResultList()->topLevelItemCount() > 0);
        form->ResultList()->setCurrentItem(form->ResultList()->topLevelItem(0));
    }

    QTemporaryDir m_data;
    std::unique_ptr<vesk::CMainFrame> m_frame;
    QStringList m_messages;
};

VESK_GUI_TEST_MAIN(VerticalViewTest)
#include "vertical_view_test.moc"
