#include "window/concordance_commands.h"

#include "concordance/citation.h"
#include "pane/left_form.h"
#include "shelf/shelf_place.h"
#include "window/command_ids.h"
#include "window/concordance_window.h"
#include "window/data_folders.h"
#include "window/main_frame.h"
#include "window/table_export.h"
#include "window/vertical_view.h"
#include "window/vesk_view.h"

#include <QAction>
#include <QKeySequence>
#include <QPointer>

#include <memory>
#include <utility>

namespace vesk {
namespace {

std::string Utf8(const std::u16string& text)
{
    return QString::fromStdU16String(text).toStdString();
}

} // namespace

ConcordanceRequest ConcordanceRequestFromPane(const CLeftForm& form, const std::filesystem::path& dataFolder)
{
    ConcordanceRequest request;
    request.dataFolder = dataFolder;
    request.keyword = form.MarkedKeyword();
    request.excluded = form.ExcludedTerms();
    request.useOr = form.AndOr() != 0;
    request.target = form.IndexType();
    request.useVariants = form.UseVariants();
    request.records = form.Results();
    request.recordMembers = form.ResultMembers();
    return request;
}

namespace {

// F3 / Alt+F3 step through the hits of the main view also while the
// concordance window has the keyboard: it is a window of its own, so the
// frame's keys would not reach it.
void AddHitKeys(CMainFrame& frame, QWidget& window)
{
    const std::pair<QKeySequence, int> keys[] = {{QKeySequence(Qt::Key_F3), cmd::NextResult},
                                                 {QKeySequence(Qt::ALT | Qt::Key_F3), cmd::PrevResult}};
    for (const auto& [key, id] : keys) {
        auto* action = new QAction(&window);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        const int command = id;
        QObject::connect(action, &QAction::triggered, &frame, [&frame, command] { frame.RunCommand(command); });
        window.addAction(action);
    }
}

// Shown and raised, also when it was minimised.
void BringForward(QWidget& window)
{
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.show();
    window.raise();
    window.activateWindow();
}

void OpenConcordance(CMainFrame& frame, QPointer<CConcordanceWindow>& window)
{
    CLeftForm& form = *frame.LeftForm();
    if (!window) {
        window = new CConcordanceWindow(&frame);
        window->setAttribute(Qt::WA_DeleteOnClose);
        CConcordanceWindow* created = window.data();
        QObject::connect(window, &CConcordanceWindow::hitRequested, &form,
                         [&form, created](quint32 pageId, int anchor) {
                             form.SetShelfHitMember(created->ChosenMember());
                             form.ShowHitPage(pageId, anchor);
                         });
        // The pane searches again in the node's scope, and the window then
        // shows that search: the one it started.
        QObject::connect(window, &CConcordanceWindow::scopeSearchRequested, &form, [&frame, &form, created](int record) {
            form.SearchInScope(record);
            ConcordanceRequest request = ConcordanceRequestFromPane(form, frame.DataFolder());
            request.contextChars = created->ContextChars();
            created->Start(std::move(request));
        });
        // Its rows, totals and export belong to the folder they were read
        // from: a switch to another data folder closes it (chosen again, it
        // starts over for the new folder's search).
        QObject::connect(frame.DataFolders(), &CDataFolders::DataFolderChanged, window, &QWidget::close);
        AddHitKeys(frame, *window);
    }
    window->Start(ConcordanceRequestFromPane(form, frame.DataFolder()));
    BringForward(*window);
}

} // namespace

QString ShownPageReference(const CLeftForm& form)
{
    const std::optional<std::uint32_t> page = form.ShownPageId();
    if (!page)
        return {};
    return QString::fromStdString(ReferenceLine(RecordOfPage(form.ContentsOfShownPage(), *page)));
}

bool ExportResultRecords(QWidget* parent, const std::vector<SearchNodeTag>& records, const QString& path,
                         TableForm form, std::vector<std::size_t> members)
{
    auto rows = std::make_shared<const std::vector<SearchNodeTag>>(records);
    auto memberOfRow = std::make_shared<const std::vector<std::size_t>>(std::move(members));
    ExportTable table;
    table.columns = {{"類別"}, {"書名"}, {"巻"}, {"頁", true}, {"箇所", true}, {"頁ID", memberOfRow->empty()}};
    table.rowCount = rows->size();
    table.row = [rows, memberOfRow](std::size_t i) {
        const SearchNodeTag& r = (*rows)[i];
        std::string pageId = i < memberOfRow->size() ? FormatShelfPlace((*memberOfRow)[i], r.nPageID)
                                                     : std::to_string(r.nPageID);
        return std::vector<std::string>{Utf8(r.strCategory), Utf8(r.strTitle), Utf8(r.strVolume),
                                        std::to_string(r.nPageNo), std::to_string(r.nCount), std::move(pageId)};
    };
    return ExportWithProgress(parent, path, form, std::move(table));
}

void InstallConcordanceCommands(CMainFrame& frame)
{
    CLeftForm& form = *frame.LeftForm();
    auto window = std::make_shared<QPointer<CConcordanceWindow>>();
    frame.SetCommandHandler(cmd::Concordance, [&frame, window] { OpenConcordance(frame, *window); },
                            [&form] { return !form.MarkedKeyword().empty(); });
    frame.SetCommandHandler(cmd::ExportResults, [&frame, &form] {
        TableForm tableForm = TableForm::Csv;
        const QString path = AskExportFile(&frame, QStringLiteral("検索結果.csv"), tableForm);
        if (!path.isEmpty())
            ExportResultRecords(&frame, form.Results(), path, tableForm, form.ResultMembers());
    }, [&form] { return !form.Results().empty(); });
    frame.TextView()->SetCitationSource([&form] { return ShownPageReference(form); });
    frame.VerticalView()->SetCitationSource([&form] { return ShownPageReference(form); });
}

} // namespace vesk
