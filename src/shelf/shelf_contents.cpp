#include "shelf/shelf_contents.h"

#include "shelf/shelf_place.h"
#include "textstore/code_converter.h"

#include <unordered_map>

namespace vesk {
namespace {

struct MemberTree {
    std::size_t member;
    const ContentsModel& contents;
    std::unordered_map<const ContentsNodeTag*, std::size_t> slotOfNode;
    std::vector<const ShelfNode*>& nodeOfRecord;
};

void Record(MemberTree& tree, ShelfNode& shelfNode, const ContentsNodeTag& node)
{
    const auto found = tree.slotOfNode.find(&node);
    const std::size_t slot = found == tree.slotOfNode.end() ? 0 : found->second;
    shelfNode.parts.push_back({tree.member, &node, slot});
    if (slot != 0)
        tree.nodeOfRecord[slot] = &shelfNode;
}

void CopySubtree(MemberTree& tree, ShelfNode& parent, const ContentsNodeTag& node)
{
    auto copy = std::make_unique<ShelfNode>();
    copy->name = node.name;
    copy->level = node.level;
    copy->parent = &parent;
    Record(tree, *copy, node);
    ShelfNode& placed = *parent.children.emplace_back(std::move(copy));
    for (const auto& child : node.children)
        CopySubtree(tree, placed, *child);
}

} // namespace

bool ShelfContents::Load(const Shelf& shelf, std::string& problem)
{
    m_root = ShelfNode{};
    m_members.clear();
    m_nodeOfRecord.clear();
    m_nodeOfRecord.resize(shelf.MemberCount());
    for (std::size_t i = 0; i < shelf.MemberCount(); ++i) {
        auto contents = std::make_unique<ContentsModel>();
        const ShelfMember& member = shelf.Member(i);
        if (!OpenShelfMember(member, [&](std::string_view) { return contents->LoadContents(member.folder); },
                             problem))
            return false;
        MemberTree tree{i, *contents, {}, m_nodeOfRecord[i]};
        tree.nodeOfRecord.assign(static_cast<std::size_t>(contents->m_nRecordCount), nullptr);
        for (std::int32_t slot = 1; slot < contents->m_nRecordCount; ++slot)
            if (const ContentsNodeTag* node = contents->NodeOfRecord(static_cast<std::size_t>(slot)))
                tree.slotOfNode.emplace(node, static_cast<std::size_t>(slot));
        const auto& categories = contents->m_pRootNode->children;
        for (std::size_t c = 0; c < categories.size(); ++c) {
            const ContentsNodeTag& category = *categories[c];
            // The first category of a member continues the last one before
            // it when it has the same name: its works join that node.
            ShelfNode* last = m_root.children.empty() ? nullptr : m_root.children.back().get();
            if (c == 0 && i > 0 && last && last->parts.back().member + 1 == i && last->name == category.name &&
                last->level == category.level) {
                Record(tree, *last, category);
                for (const auto& child : category.children)
                    CopySubtree(tree, *last, *child);
            } else {
                CopySubtree(tree, m_root, category);
            }
        }
        m_members.push_back(std::move(contents));
    }
    return true;
}

const ShelfNode* ShelfContents::NodeOfRecord(std::size_t member, std::size_t slot) const
{
    if (member >= m_nodeOfRecord.size() || slot >= m_nodeOfRecord[member].size())
        return nullptr;
    return m_nodeOfRecord[member][slot];
}

std::string ShelfContents::Listing() const
{
    std::string out;
    const auto visit = [&](const auto& self, const ShelfNode& node) -> void {
        if (node.level > 0 && !node.parts.empty()) {
            out.append(static_cast<std::size_t>(node.level - 1), '\t');
            std::string name;
            Utf16ToUtf8(node.name, name, true);
            std::string records;
            std::int64_t pages = 0;
            for (const ShelfNodePart& part : node.parts) {
                if (!records.empty())
                    records += ',';
                records += FormatShelfPlace(part.member, static_cast<std::uint32_t>(part.record));
                pages += part.node->docNo;
            }
            const ShelfNodePart& first = node.parts.front();
            out += "name=";
            out += name;
            out += "\trecord=";
            out += records;
            out += "\tdocID=";
            out += FormatShelfPlace(first.member, static_cast<std::uint32_t>(first.node->docID));
            out += "\tdocNo=";
            out += std::to_string(pages);
            out += "\tcurFileName=";
            out += std::to_string(first.node->curFileName);
            out += '\n';
        }
        for (const auto& child : node.children)
            self(self, *child);
    };
    visit(visit, m_root);
    return out;
}

} // namespace vesk
