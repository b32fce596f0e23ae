#pragma once
// What vesk-tool stats writes, for a data folder and a shelf alike: its
// options, its rows and the totals line.
#include "cli/commands.h"
#include "cli/search_options.h"
#include "concordance/table_text.h"
#include "contents/contents_model.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vesk::tool {

struct StatsOptions {
    SearchOptions search;
    std::int64_t level = 3;
    TableForm form = TableForm::Plain;
};

// Parses stats's arguments; returns 0, or the exit code after the message.
int ParseStatsOptions(const Arguments& args, StatsOptions& options);

// The pages found inside node's range (all of them for the root), in page
// identifier order: the pages whose occurrences are counted.
std::vector<std::uint32_t> PagesInside(const ContentsNodeTag& node, std::span<const std::uint32_t> found);

void WriteStatsHeader(TableForm form);
void WriteStatsRow(TableForm form, const std::string& path, std::uint64_t pages, std::uint64_t places,
                   std::uint64_t characters, double rate, std::uint64_t marked);
// The totals line of the plain form: the search's pages and places and the
// occurrences marked.
void WriteStatsTotals(TableForm form, std::int32_t pages, std::int64_t places, std::uint64_t marked);

} // namespace vesk::tool
