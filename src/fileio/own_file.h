#pragma once
// Reading the program's own small files (settings, bookmarks) without ever
// hanging on them, and keeping a file that cannot be used out of the way.
// A damaged or planted file must not stop the program from starting: the
// file is opened without blocking and without following a symlink, only a
// regular file is read, and never more than the caller's limit (the largest
// file the program itself writes there).
#include <cstddef>
#include <filesystem>
#include <string>

namespace vesk::fileio {

enum class OwnFileState {
    Read,        // bytes hold the whole file
    Missing,     // nothing has the name
    NotRegular,  // a symlink, FIFO, device, socket or folder: never opened for reading
    TooLarge,    // larger than the limit: nothing read
    NoPermission,// EACCES / EPERM: the file is there but may not be read
    Failed,      // another error (errno in error)
};

struct OwnFile {
    OwnFileState state = OwnFileState::Missing;
    std::string bytes;
    int error = 0;       // errno of the failing step, 0 otherwise
    std::string what;    // one line: the file and what was wrong (empty when Read or Missing)
};

// Reads path whole when it is a regular file of at most maxBytes bytes.
// Never blocks on a FIFO, never follows a symlink at the last component,
// never reads more than maxBytes + 1 bytes, whatever the file claims.
OwnFile ReadOwnFile(const std::filesystem::path& path, std::size_t maxBytes);

// Renames path (the name itself: a symlink is moved, not what it leads to)
// to path + suffix; never replaces anything (a taken name is an error).
// Returns the new name, or empty with error set.
std::filesystem::path MoveAside(const std::filesystem::path& path, const std::string& suffix, std::string& error);

} // namespace vesk::fileio
