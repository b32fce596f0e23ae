#include "shelf/shelf_distribution.h"

#include "concordance/node_path.h"
#include "textstore/code_converter.h"

namespace vesk {
namespace {

void Collect(const ShelfNode& node, std::span<const DistributionQuery* const> queries, std::int32_t maxLevel,
             std::vector<ShelfDistributionRow>& rows)
{
    if (node.level > maxLevel)
        return;
    if (node.level >= 1) {
        ShelfDistributionRow row;
        row.node = &node;
        for (const ShelfNodePart& part : node.parts) {
            const DistributionQuery* query = part.member < queries.size() ? queries[part.member] : nullptr;
            if (!query || !query->found)
                continue;
            const DistributionRow figures = FiguresOfNode(*part.node, *query);
            row.pages += figures.pages;
            row.places += figures.places;
            row.characters += figures.characters;
            if (figures.marked)
                row.marked = row.marked.value_or(0) + *figures.marked;
        }
        if (row.pages > 0 || row.marked.value_or(0) > 0)
            rows.push_back(row);
    }
    for (const auto& child : node.children)
        Collect(*child, queries, maxLevel, rows);
}

} // namespace

std::vector<ShelfDistributionRow> DistributeShelf(const ShelfNode& top,
                                                  std::span<const DistributionQuery* const> queries)
{
    std::int32_t maxLevel = 3;
    for (const DistributionQuery* query : queries)
        if (query) {
            maxLevel = query->maxLevel;
            break;
        }
    std::vector<ShelfDistributionRow> rows;
    Collect(top, queries, maxLevel, rows);
    return rows;
}

std::string ShelfNodePath(const ShelfNode& node)
{
    return JoinedNodePath(node);
}

} // namespace vesk
