// vesk-tool kwic: every occurrence the hit pages of a search mark, with its
// context, one line each (concordance/occurrences.h).
#include "cli/commands.h"
#include "cli/kwic_table.h"
#include "cli/concordance_search.h"
#include "cli/search_options.h"
#include "cli/table_output.h"
#include "common/options.h"
#include "concordance/occurrence_table.h"
#include "concordance/occurrences.h"
#include "results/results.h"
#include "textstore/utf8_decode.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace vesk::tool {
namespace {

constexpr const char* kCommand = "kwic";

} // namespace

int RunKwic(const std::filesystem::path& data, const Arguments& args)
{
    KwicOptions options;
    if (const int code = ParseKwicOptions(args, options))
        return code;
    ConcordanceSearch search;
    if (const int code = RunConcordanceSearch(kCommand, data, options.search, static_cast<std::int32_t>(options.context), search))
        return code;
    CIndex& index = search.folder.Index();
    const std::vector<SearchNodeTag>& records = search.outcome.records;
    const ConcordanceQuery& query = search.query;
    std::vector<std::uint32_t> pages;
    pages.reserve(records.size());
    for (const SearchNodeTag& record : records)
        pages.push_back(record.nPageID);

    KwicWriter writer(options.form, static_cast<std::int32_t>(records.size()), search.outcome.places);
    OccurrenceTable table;
    std::size_t next = 0;
    StreamOccurrences(index, pages, query, [&](std::uint32_t, std::span<const Occurrence> rows) {
        const SearchNodeTag& record = records[next];
        if (options.order == OccurrenceOrder::Page) {
            for (const Occurrence& row : rows)
                writer.Row(record, std::to_string(record.nPageID), row.anchor, row.layer, row.left, row.match,
                           row.right);
        } else {
            table.Append(rows, static_cast<std::uint32_t>(next));
        }
        ++next;
        return true;
    });
    for (std::uint32_t i : table.Ordered(options.order)) {
        const OccurrenceRow& row = table.Row(i);
        const SearchNodeTag& record = records[row.record];
        writer.Row(record, std::to_string(record.nPageID), row.anchor, row.layer, table.Left(row), table.Match(row),
                   table.Right(row));
    }
    writer.Totals();
    return kExitOk;
}

} // namespace vesk::tool
