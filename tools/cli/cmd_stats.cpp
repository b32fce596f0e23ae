// vesk-tool stats: how a search's places are distributed over categories,
// works and volumes, with the characters of the searched layer, the rate per
// 10,000 characters and the occurrences the hit pages mark
// (concordance/distribution.h).
#include "cli/commands.h"
#include "cli/stats_table.h"
#include "cli/concordance_search.h"
#include "cli/search_options.h"
#include "cli/table_output.h"
#include "common/options.h"
#include "concordance/distribution.h"
#include "concordance/occurrences.h"
#include "results/results.h"
#include "textstore/utf8_decode.h"

#include <algorithm>
#include <cstdio>

namespace vesk::tool {
namespace {

constexpr const char* kCommand = "stats";

} // namespace

int RunStats(const std::filesystem::path& data, const Arguments& args)
{
    StatsOptions options;
    if (const int code = ParseStatsOptions(args, options))
        return code;
    ConcordanceSearch search;
    if (const int code = RunConcordanceSearch(kCommand, data, options.search, 0, search))
        return code;
    CIndex& index = search.folder.Index();
    const std::vector<SearchNodeTag>& records = search.outcome.records;
    const ContentsNodeTag* scope = search.outcome.scopeNode;
    const ConcordanceQuery& query = search.query;
    std::vector<std::uint32_t> markedPages;
    std::vector<std::uint32_t> markedCounts;
    StreamOccurrences(index, PagesInside(*scope, index.m_arrPages), query,
                      [&](std::uint32_t page, std::span<const Occurrence> rows) {
                          markedPages.push_back(page);
                          markedCounts.push_back(static_cast<std::uint32_t>(rows.size()));
                          return true;
                      });

    LayerSizes sizes;
    sizes.Compute(index.FileList());
    const PageTally found(index.m_arrPages, index.m_arrCounts);
    const PageTally marked(markedPages, markedCounts);
    DistributionQuery distribution;
    distribution.found = &found;
    distribution.sizes = &sizes;
    distribution.target = query.target;
    distribution.marked = &marked;
    distribution.maxLevel = static_cast<std::int32_t>(options.level);

    WriteStatsHeader(options.form);
    for (const DistributionRow& row : Distribute(*scope, distribution))
        WriteStatsRow(options.form, NodePath(*row.node), row.pages, row.places, row.characters, row.Rate(),
                      row.marked.value_or(0));
    WriteStatsTotals(options.form, static_cast<std::int32_t>(records.size()), search.outcome.places,
                     marked.Total().count);
    return kExitOk;
}

} // namespace vesk::tool
