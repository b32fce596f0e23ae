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
#include <QTreeWidgetItemIterator>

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
    m_nCurRecord = static_cast<int>(part.record);
    m_nCurPage = volume.curFileName;
    ShowShelfPage(m_nCurRecord, 1, 1);
    ShowVolumeOnSlider(volume.curFileName, volume.docNo);
}

bool CLeftForm::ShowShelfPage(int record, int useFirstPage, int page)
{
    // record is a record of the member being read.
    const std::size_t member = m_shelf->ReadingVolume().member;
    const ContentsModel& contents = m_shelf->Contents().MemberContents(member);
    if (record < 1 || record >= contents.m_nRecordCount ||
        static_cast<std::size_t>(record) >= contents.m_records.size())
        return false;
    const ContentsRecordTag& volume = contents.Record(static_cast<std::size_t>(record));
    CIndex* index = m_shelf->MemberIndex(member);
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
                         std::to_string(record));
        return false;
    }
    if (!WritePageFile(m_strPageFile, bytes))
        return false;
    m_nCurPage = page;
    m_shelf->SetShownMember(member);
    emit pageRequested(m_strPageFile);
    m_shownPageId = static_cast<std::uint32_t>(pageId);
    return true;
}

const ContentsModel& CLeftForm::Contents() const
{
    return m_shelf ? m_shelf->Contents().MemberContents(m_shelf->ReadingVolume().member) : m_contents;
}

bool CLeftForm::HasShelfVolumeBeyond(bool forward) const
{
    return m_shelf && m_shelf->VolumeBeyond(forward).has_value();
}

std::optional<int> CLeftForm::EnterShelfVolumeBeyond(bool forward)
{
    if (!m_shelf)
        return std::nullopt;
    const std::optional<ShelfNodePart> part = m_shelf->VolumeBeyond(forward);
    if (!part)
        return std::nullopt;
    m_shelf->SetReadingVolume(*part);
    m_nCurRecord = static_cast<int>(part->record);
    m_nCurPage = part->node->curFileName;
    return m_nCurRecord;
}

QTreeWidgetItem* CLeftForm::ItemOfReadingRecord(int record) const
{
    if (!m_shelf)
        return m_treeContents->ItemOfRecord(record);
    if (record < 1)
        return nullptr;
    const ShelfNode* node =
        m_shelf->Contents().NodeOfRecord(m_shelf->ReadingVolume().member, static_cast<std::size_t>(record));
    if (!node)
        return nullptr;
    for (QTreeWidgetItemIterator it(m_treeContents); *it; ++it)
        if (NodeOfItem(*it) == node)
            return *it;
    return nullptr;
}

const ContentsModel& CLeftForm::ContentsOfHit() const
{
    return m_shelf ? m_shelf->Contents().MemberContents(m_shelf->HitMember()) : m_contents;
}

const ContentsModel& CLeftForm::ContentsOfShownPage() const
{
    return m_shelf ? m_shelf->Contents().MemberContents(m_shelf->ShownMember()) : m_contents;
}

std::vector<std::size_t> CLeftForm::ResultMembers() const
{
    return m_shelf ? m_shelf->RecordMembers() : std::vector<std::size_t>{};
}

std::optional<BookmarkTarget> CLeftForm::ResolveShelfBookmark(const BookmarkTag& bookmark)
{
    if (!m_shelf)
        return std::nullopt;
    for (std::size_t member = 0; member < m_shelf->Contents().MemberCount(); ++member) {
        const CIndex* pages = m_shelf->MemberIndex(member);
        if (!pages)
            continue;
        std::optional<BookmarkTarget> target =
            ResolveBookmark(m_shelf->Contents().MemberContents(member), pages->FileList(), bookmark);
        if (target) {
            target->member = member;
            return target;
        }
    }
    return std::nullopt;
}

void CLeftForm::SetShelfHitMember(std::size_t member)
{
    if (m_shelf && member < m_shelf->Contents().MemberCount())
        m_shelf->SetHitMember(member);
}

void CLeftForm::SetReadingMember(std::size_t member)
{
    if (!m_shelf || member >= m_shelf->Contents().MemberCount() || member == m_shelf->ReadingVolume().member)
        return;
    m_shelf->SetReadingVolume(ShelfNodePart{member, nullptr, 0});
    m_nCurRecord = 0;
    m_nCurPage = 0;
}

} // namespace vesk
