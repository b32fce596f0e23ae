#pragma once
// The search options that vesk-tool search, kwic and stats share, and the
// search they describe, run as the search pane runs it.
#include "cli/commands.h"
#include "common/command_line.h"
#include "engine/index.h"
#include "engine/search_result.h"
#include "contents/contents_model.h"
#include "query/search_pipeline.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::tool {

enum class OutputForm { Table, Raw, Json, Tsv, Csv };

struct SearchOptions {
    int indexType = kIndexWhole;
    bool useOr = false;
    bool useVariants = false;
    std::string scope = "all";
    OutputForm form = OutputForm::Table;
    std::string keyword;
};

// Parses [--target whole|main|annot] [--or] [--variants] [--scope all|RECORD]
// [--raw|--json|--tsv|--csv] KEYWORD... and the command's own options extra,
// which are handed back in given in the order given; returns 0 when fine,
// else the exit code after one line on standard error that starts
// "vesk-tool COMMAND: ".
int ParseSearchOptions(const Arguments& args, SearchOptions& options, const char* command = "search",
                       std::span<const OptionRule> extra = {}, std::vector<GivenOption>* given = nullptr);

// The request of options: the keyword (checked UTF-8) as typed, and scope
// "all" or a record number (any other text names no record).
SearchRequest RequestOfOptions(const SearchOptions& options);

// Runs the search of options in data through search, the search pane's road
// (query/search_pipeline.h): with pagesOnly the contents are not read and
// no records are listed. Returns 0, or the exit code after one line on
// standard error (rejected keyword, no record; no data after the index's or
// the contents' own report).
int RunSearchOfOptions(const char* command, const std::filesystem::path& data, const SearchOptions& options,
                       bool pagesOnly, FolderSearch& search, SearchOutcome& outcome);

} // namespace vesk::tool
