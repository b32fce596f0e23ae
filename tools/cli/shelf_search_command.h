#pragma once
// vesk-tool search, kwic and stats on a shelf: the options of a data folder's
// search, run over the members (shelf/shelf_search.h), with page ids and
// records named MEMBER:NUMBER.
#include "cli/commands.h"
#include "cli/search_options.h"
#include "shelf/shelf_search.h"

#include <filesystem>

namespace vesk::tool {

// The shelf opened, its search run for options: scope "all" or MEMBER:RECORD
// (the node of the merged contents that shows that record). Returns 0, or
// the exit code after one line on standard error (2 bad scope, 3 rejected
// keyword, 4 a member refused, 5 no such record).
int RunShelfSearchOfOptions(const char* command, const SearchOptions& options, bool pagesOnly, const Shelf& shelf,
                            ShelfContents& contents, ShelfSearch& search, ShelfSearchOutcome& outcome);

// Takes "--scope VALUE" out of args (not after "--"): on a shelf a scope
// names MEMBER:RECORD, which the data folder's option parser does not take.
// Returns 0, or the usage exit code after the message.
int TakeShelfScope(const char* command, Arguments& args, std::string& scope);

int RunSearchOnShelf(const std::filesystem::path& shelf, const Arguments& args);
int RunKwicOnShelf(const std::filesystem::path& shelf, const Arguments& args);
int RunStatsOnShelf(const std::filesystem::path& shelf, const Arguments& args);

} // namespace vesk::tool
