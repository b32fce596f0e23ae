#pragma once
// Queries read from a file (bench/shelf-queries.txt): one a line,
// CLASS <TAB> KEYWORD [<TAB> OPTIONS], OPTIONS words among "main", "annot",
// "or", "variants"; "#" lines and empty lines skipped.
#include "compare/query.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vesk::bench {

// False with problem set ("FILE:LINE: ...") on an unreadable file or line.
bool ReadQueryFile(const std::filesystem::path& file, std::vector<Query>& queries, std::string& problem);

} // namespace vesk::bench
