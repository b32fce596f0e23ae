#pragma once
// The files of one input, in the order they are imported, with the folders
// that lead to them. Entries are ordered by a leading number when they have
// one (which is then dropped from the name: "01 學而.txt" is 學而), then by
// name; hidden entries are passed over, as are files of other kinds.
//
// Symbolic links are followed only while they stay inside the input (the
// rule of vesk-build's source folders): one that leads out of it is an
// error unless allowed, and a link back to a folder above it is never
// walked. Entries that cannot be read as files or folders (dangling links,
// FIFOs, devices, sockets) are passed over with a warning naming each.
#include "import/import_problems.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vesk::import {

struct InputFile {
    std::filesystem::path path;
    std::vector<std::string> folders;  // display names of the folders below the input
    std::string name;                  // display name of the file (no extension, no number)
};

// The display name of a file or folder name: the extension (for files) and
// a leading number with its separator dropped; the whole stem when nothing
// else would be left.
std::string DisplayName(const std::filesystem::path& entry, bool isFile);

// The name an input stands for: its own folder's or file's name, also when
// it is written "texts/", "texts/." or ".".
std::filesystem::path InputNamePath(const std::filesystem::path& input);

// What a file system entry is when it is neither a regular file nor a
// folder ("a FIFO", "a device", ...), for messages; empty for those two.
std::string SpecialKind(const std::filesystem::path& entry);

struct ScanRules {
    std::string extension;        // ".txt", any case
    int maxDepth = 2;             // folders below the input
    bool allowOutsideLinks = false;
};

// Lists the files ending in rules.extension under input (a file or a
// folder), at most rules.maxDepth folders deep. depth is the deepest level
// found; every file must lie at that depth. Entries passed over or refused
// are added to skipped (each with its file). False with error naming the
// path when the tree is uneven or too deep, or holds no such file.
bool ScanInput(const std::filesystem::path& input, const ScanRules& rules, std::vector<InputFile>& files,
               int& depth, Problems& skipped, std::string& error);

} // namespace vesk::import
