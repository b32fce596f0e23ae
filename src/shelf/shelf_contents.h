#pragma once
// One contents tree over the members of a shelf: the members' trees follow
// each other in shelf order, and a category whose works continue in the next
// member (the same name, last in one member and first in the next, as a split
// import leaves it) shows as one node holding the works of both. Every other
// node is a member's own node.
#include "contents/contents_model.h"
#include "shelf/shelf.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vesk {

// One member's node behind a shelf node, and its record slot there.
struct ShelfNodePart {
    std::size_t member = 0;
    const ContentsNodeTag* node = nullptr;
    std::size_t record = 0;
};

struct ShelfNode {
    std::u16string name;
    std::int32_t level = 0;                // 0 for the root
    std::vector<ShelfNodePart> parts;      // in shelf order; several only for a split category
    ShelfNode* parent = nullptr;
    std::vector<std::unique_ptr<ShelfNode>> children;
};

class ShelfContents {
public:
    // Loads every member's contents file (each under its member's check).
    // False with problem naming the member's folder when one cannot be
    // loaded.
    bool Load(const Shelf& shelf, std::string& problem);

    const ShelfNode& Root() const { return m_root; }
    const ContentsModel& MemberContents(std::size_t member) const { return *m_members[member]; }
    std::size_t MemberCount() const { return m_members.size(); }

    // The shelf node that shows record slot of member (for either part of a
    // split category, the one node); null when the member has no such record.
    const ShelfNode* NodeOfRecord(std::size_t member, std::size_t slot) const;

    // The listing of the merged tree, UTF-8, one line per node in tree order:
    // one tab per level below the first, then "name=%s\trecord=%s\tdocID=%s\t
    // docNo=%d\tcurFileName=%d\n", where record lists the member-qualified
    // record of every part ("1:40,2:1"), docID is the first part's
    // ("1:5021"), docNo the pages of all parts, curFileName the first part's.
    std::string Listing() const;

private:
    ShelfNode m_root;
    std::vector<std::unique_ptr<ContentsModel>> m_members;
    // Per member, per record slot: the shelf node showing it.
    std::vector<std::vector<const ShelfNode*>> m_nodeOfRecord;
};

} // namespace vesk
