// vesk-tool kwic and stats on a shelf: the shelf's search, then each
// record's occurrences read from its own member, and the distribution over
// the merged contents; page ids MEMBER:PAGE.
#include "cli/kwic_table.h"
#include "cli/shelf_commands.h"
#include "cli/shelf_search_command.h"
#include "cli/stats_table.h"
#include "common/options.h"
#include "concordance/layer_sizes.h"
#include "shelf/shelf_distribution.h"
#include "shelf/shelf_occurrences.h"
#include "shelf/shelf_place.h"

#include <memory>

namespace vesk::tool {
namespace {

// The shelf searched for options (scope from --scope, taken before the
// data folder's parser sees it).
struct ShelfConcordance {
    Shelf shelf;
    ShelfContents contents;
    std::unique_ptr<ShelfSearch> search;
    ShelfSearchOutcome outcome;
    ConcordanceQuery query;
};

int SearchShelf(const char* command, const std::filesystem::path& folder, const SearchOptions& options,
                std::int32_t contextChars, ShelfConcordance& run)
{
    if (!OpenShelfForCommand(command, folder, run.shelf))
        return kExitNoData;
    run.search = std::make_unique<ShelfSearch>(run.shelf);
    if (const int code =
            RunShelfSearchOfOptions(command, options, false, run.shelf, run.contents, *run.search, run.outcome))
        return code;
    run.query.keyword = run.outcome.markedKeyword;
    run.query.target = TargetOfIndexType(options.indexType);
    run.query.useVariants = options.useVariants;
    run.query.contextChars = contextChars;
    return 0;
}

} // namespace

int RunKwicOnShelf(const std::filesystem::path& folder, const Arguments& given)
{
    Arguments args = given;
    std::string scope = "all";
    if (const int code = TakeShelfScope("kwic", args, scope))
        return code;
    KwicOptions options;
    if (const int code = ParseKwicOptions(args, options))
        return code;
    options.search.scope = scope;
    ShelfConcordance run;
    if (const int code = SearchShelf("kwic", folder, options.search, static_cast<std::int32_t>(options.context), run))
        return code;
    const ShelfSearchOutcome& outcome = run.outcome;
    const auto pageId = [&](const ShelfRecordRef& ref) {
        return FormatShelfPlace(outcome.MemberOf(ref), outcome.Record(ref).nPageID);
    };
    KwicWriter writer(options.form, static_cast<std::int32_t>(outcome.records.size()), outcome.places, true);
    OccurrenceTable table;
    std::uint32_t next = 0;
    StreamShelfOccurrences(*run.search, outcome, run.query,
                           [&](const ShelfRecordRef& ref, std::span<const Occurrence> rows) {
                               if (options.order == OccurrenceOrder::Page) {
                                   const std::string id = pageId(ref);
                                   for (const Occurrence& row : rows)
                                       writer.Row(outcome.Record(ref), id, row.anchor, row.layer, row.left,
                                                  row.match, row.right);
                               } else {
                                   table.Append(rows, next);
                               }
                               ++next;
                               return true;
                           });
    for (std::uint32_t i : table.Ordered(options.order)) {
        const OccurrenceRow& row = table.Row(i);
        const ShelfRecordRef& ref = outcome.records[row.record];
        writer.Row(outcome.Record(ref), pageId(ref), row.anchor, row.layer, table.Left(row), table.Match(row),
                   table.Right(row));
    }
    writer.Totals();
    return kExitOk;
}

int RunStatsOnShelf(const std::filesystem::path& folder, const Arguments& given)
{
    Arguments args = given;
    std::string scope = "all";
    if (const int code = TakeShelfScope("stats", args, scope))
        return code;
    StatsOptions options;
    if (const int code = ParseStatsOptions(args, options))
        return code;
    options.search.scope = scope;
    ShelfConcordance run;
    if (const int code = SearchShelf("stats", folder, options.search, 0, run))
        return code;
    const ShelfSearchOutcome& outcome = run.outcome;
    if (run.contents.MemberCount() == 0) { // the whole shelf: the tree was not needed for the search
        std::string problem;
        if (!run.contents.Load(run.shelf, problem)) {
            std::fprintf(stderr, "vesk-tool stats: %s\n", problem.c_str());
            return kExitNoData;
        }
    }
    // Per member searched: the engine's pages, the marked occurrences on the
    // pages inside its part of the scope, its layer sizes.
    const std::size_t members = run.shelf.MemberCount();
    std::vector<PageTally> found(members), marked(members);
    std::vector<LayerSizes> sizes(members);
    std::vector<DistributionQuery> queries(members);
    std::vector<const DistributionQuery*> byMember(members, nullptr);
    std::uint64_t markedTotal = 0;
    for (const ShelfMemberOutcome& searched : outcome.members) {
        const std::size_t m = searched.member;
        const CIndex& index = run.search->Member(m).Index();
        std::vector<std::uint32_t> markedPages, markedCounts;
        StreamOccurrences(index, PagesInside(*searched.outcome.scopeNode, searched.outcome.pages), run.query,
                          [&](std::uint32_t page, std::span<const Occurrence> rows) {
                              markedPages.push_back(page);
                              markedCounts.push_back(static_cast<std::uint32_t>(rows.size()));
                              return true;
                          });
        sizes[m].Compute(index.FileList());
        found[m] = PageTally(searched.outcome.pages, searched.outcome.counts);
        marked[m] = PageTally(markedPages, markedCounts);
        markedTotal += marked[m].Total().count;
        queries[m] = {.found = &found[m], .sizes = &sizes[m], .target = run.query.target, .marked = &marked[m],
                      .maxLevel = static_cast<std::int32_t>(options.level)};
        byMember[m] = &queries[m];
    }
    // The scope as the search took it: the node of MEMBER:RECORD, or the root.
    const ShelfNode* top = &run.contents.Root();
    if (scope != "all")
        if (const auto place = ParseShelfPlace(scope, members))
            top = run.contents.NodeOfRecord(place->member, place->number);
    WriteStatsHeader(options.form);
    for (const ShelfDistributionRow& row : DistributeShelf(*top, byMember))
        WriteStatsRow(options.form, ShelfNodePath(*row.node), row.pages, row.places, row.characters, row.Rate(),
                      row.marked.value_or(0));
    WriteStatsTotals(options.form, static_cast<std::int32_t>(outcome.records.size()), outcome.places, markedTotal);
    return kExitOk;
}

} // namespace vesk::tool
