// The search pane reading a shelf: the merged contents tree, the scope chosen
// in it, the volume pages of a member, and the pane's state swapped for a
// shelf's when one is opened in place of a data folder. The search, the
// result list and the hit pages go through the same code as for a folder,
// with ShelfReading answering for the folder's index and contents.
#include "engine/report.h"
#include "pane/contents_tree.h"
#include "pane/left_form.h"
#include "pane/page_file.h"
#include "pane/shelf_reading.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <string>

namespace vesk {
namespace {

// The shelf node an item of the tree shows (beside the record role the tree
// itself uses, which stays 0 for a shelf's items).
constexpr int kShelfNodeRole = Qt::UserRole + 1;
constexpr std::int32_t kVolumeLevel = 3;

const ShelfNode* NodeOfItem(const QTreeWidgetItem* item)
{
    return item ? reinterpret_cast<const ShelfNode*>(item->data(0, kShelfNodeRole).value<quintptr>()) : nullptr;
}

void AddShelfItems(const ShelfNode& node, QTreeWidgetItem* parentItem, QTreeWidget* tree, const QIcon& icon)
{
    for (const std::unique_ptr<ShelfNode>& child : node.children) {
        const QString name = QString::fromStdU16String(child->name);
        auto* item = parentItem ? new QTreeWidgetItem(parentItem, QStringList{name})
                                : new QTreeWidgetItem(tree, QStringList{name});
        item->setIcon(0, icon);
        item->setData(0, kShelfNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(child.get())));
        AddShelfItems(*child, item, tree, icon);
    }
}

} // namespace

bool CLeftForm::IsShelf() const
{
    return m_shelf != nullptr;
}

bool CLeftForm::OpenShelf(const std::filesystem::path& folder)
{
    auto shelf = std::make_unique<ShelfReading>();
    std::string problem;
    if (!shelf->Open(folder, problem)) {
        ReportMessage(problem);
        return false;
    }
    m_index.Close();
    m_contents.Clear();
    m_shelf = std::move(shelf);
    m_dataFolder = folder;
    ClearFolderState();
    LoadContents();
    ShowInitialScope();
    return true;
}

void CLeftForm::LoadShelfContents()
{
    QIcon icon;
    if (m_imageTree.size() >= 2) {
        icon.addPixmap(m_imageTree[0].pixmap(20, 20), QIcon::Normal);
        icon.addPixmap(m_imageTree[1].pixmap(20, 20), QIcon::Selected);
    }
    const QSignalBlocker quiet(m_treeContents);
    m_treeContents->Fill(m_contents, icon); // empty: no item stands for a record
    AddShelfItems(m_shelf->Contents().Root(), nullptr, m_treeContents, icon);
}

void CLeftForm::ShowInitialShelfScope()
{
    // As for a folder: before any choice a search runs over the first node.
    if (QTreeWidgetItem* first = m_treeContents->topLevelItem(0)) {
        m_shelf->SetScope(NodeOfItem(first));
        m_strScopePath = CContentsTree::ItemPath(first);
        m_nScopeRecord = 1;
    } else {
        m_nScopeRecord = 0;
    }
    m_scopeLabel->setText(m_strScopePath);
}

void CLeftForm::OnShelfSelChanged()
{
    QTreeWidgetItem* selected = m_treeContents->SelectedItem();
    const ShelfNode* node = NodeOfItem(selected);
    if (!node)
        return;
    m_shelf->SetScope(node);
    m_nScopeRecord = 1;
    m_strScopePath = CContentsTree::ItemPath(selected);
    m_scopeLabel->setText(m_strScopePath);
    if (node->level != kVolumeLevel || node->parts.empty() || !node->parts.front().node)
        return; // a category or a work: only the scope changes
    const ShelfNodePart& part = node->parts.front();
    m_shelf->SetReadingVolume(part);
    const ContentsNodeTag& volume = *part.node;
    m_nCurPage = volume.curFileName;
    ShowShelfPage(1, 1);
    if (m_pageSlider) {
        const QSignalBlocker quiet(m_pageSlider);
        const int first = volume.curFileName;
        m_pageSlider->setRange(first, first + std::max(volume.docNo, 1) - 1);
        m_pageSlider->setValue(first);
    }
    UpdatePageIndicator();
}

bool CLeftForm::ShowShelfPage(int useFirstPage, int page)
{
    const ShelfNodePart& part = m_shelf->ReadingVolume();
    if (!part.node || part.record < 1 || part.record >= m_shelf->Contents().MemberContents(part.member).m_records.size())
        return false;
    const ContentsRecordTag& volume = m_shelf->Contents().MemberContents(part.member).Record(part.record);
    CIndex* index = m_shelf->MemberIndex(part.member);
    if (!index)
        return false;
    if (useFirstPage == 1)
        page = volume.curFileName;
    const std::int64_t first = std::int64_t{volume.docID} - 1;
    const std::int64_t last = first + volume.docNo - 1;
    std::int32_t pageId = -1;
    std::uint32_t length = 0;
    std::string bytes;
    const std::optional<std::int32_t> start = volume.FirstPageId();
    if (!start || !index->FindRecordByNumber(*start, page, pageId) || pageId < first || pageId > last ||
        !index->GetRecordLength(static_cast<std::uint32_t>(pageId), length) ||
        !index->ReadRecord(static_cast<std::uint32_t>(pageId), bytes)) {
        ReportDiagnostic("no page " + std::to_string(page) + " in the shelf volume of record " +
                         std::to_string(part.record));
        return false;
    }
    if (!WritePageFile(m_strPageFile, bytes))
        return false;
    m_nCurPage = page;
    m_shelf->SetShownMember(part.member);
    emit pageRequested(m_strPageFile);
    m_shownPageId = static_cast<std::uint32_t>(pageId);
    return true;
}

} // namespace vesk
