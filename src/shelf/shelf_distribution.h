#pragma once
// Where a shelf search's places lie, per node of the merged contents: the
// figures of each member's part of a node (concordance/distribution.h)
// added up, so a category split over members is one row, and every other
// row is its member's own.
#include "concordance/distribution.h"
#include "shelf/shelf_contents.h"

#include <span>
#include <string>
#include <vector>

namespace vesk {

struct ShelfDistributionRow {
    const ShelfNode* node = nullptr;
    std::uint64_t pages = 0;
    std::uint64_t places = 0;
    std::uint64_t characters = 0;
    std::optional<std::uint64_t> marked;

    double Rate() const { return characters == 0 ? 0.0 : static_cast<double>(places) * 10000.0 / characters; }
};

// The rows of top's subtree in tree order: top itself unless it is the
// root, then its descendants down to maxLevel, leaving out nodes without a
// page found and without a marked occurrence (as Distribute does). queries
// holds one query per member (by member index); a null entry or one whose
// found tally is null stands for a member not searched, whose parts add
// nothing. maxLevel is read from the first query given.
std::vector<ShelfDistributionRow> DistributeShelf(const ShelfNode& top,
                                                  std::span<const DistributionQuery* const> queries);

// The names from the category down to node, joined by "/" (UTF-8).
std::string ShelfNodePath(const ShelfNode& node);

} // namespace vesk
