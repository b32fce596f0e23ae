#pragma once
// vesk-tool's commands on a shelf (a folder of data folders read as one,
// shelf/shelf.h): pages and records named "MEMBER:NUMBER", the merged
// contents, check of every member. Each runs the single-folder command on
// the member it concerns, or on every member in turn, so a shelf answers
// what its members answer.
#include "cli/commands.h"

#include <filesystem>

namespace vesk {
class Shelf;
}

namespace vesk::tool {

// Opens the shelf for command; false after one line on standard error
// (naming the member's folder when a member is refused).
bool OpenShelfForCommand(const char* command, const std::filesystem::path& folder, Shelf& shelf);

int RunContentsOnShelf(const std::filesystem::path& shelf, const Arguments& args);
int RunPageOnShelf(const std::filesystem::path& shelf, const Arguments& args);
int RunRenderOnShelf(const std::filesystem::path& shelf, const Arguments& args);
int RunCheckOnShelf(const std::filesystem::path& shelf, const Arguments& args);

// check of one data folder (cmd_check.cpp), exit code as check's.
int CheckDataFolder(const std::filesystem::path& data);

} // namespace vesk::tool
