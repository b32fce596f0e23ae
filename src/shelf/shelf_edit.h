#pragma once
// Making and changing a shelf: its manifest written under the shelf folder's
// lock (one writer at a time) and replaced in one step (fileio/exclusive_file.h),
// so a reader finds the old manifest or the new one, never a mix.
//
// Members are data folders directly inside the shelf folder, named by their
// folder name (a path to such a folder is taken for its name). A member is
// recorded with its current generation id, so it must carry a complete,
// sound marker: a folder that vesk-build (or vesk-import --build) wrote.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vesk {

// Writes a new manifest listing members in the order given. Refused when
// the folder already holds a manifest or is a data folder itself.
bool MakeShelf(const std::filesystem::path& shelf, const std::vector<std::string>& members, std::string& problem);

// Writes the manifest listing members in the order given, in place of any
// manifest the folder holds (a builder of a whole shelf rebuilding it).
// Refused when the folder is a data folder itself.
// callerHoldsLock: the caller has the shelf folder's lock already (an
// importer writing into the folder it holds).
bool WriteShelf(const std::filesystem::path& shelf, const std::vector<std::string>& members, std::string& problem,
                bool callerHoldsLock = false);

// Adds members, in the order given, before the member at 0-based position
// (at the end when none or past the end).
bool AddShelfMembers(const std::filesystem::path& shelf, const std::vector<std::string>& members,
                     std::optional<std::size_t> position, std::string& problem);

// Removes members from the manifest (their folders stay). A shelf keeps at
// least one member.
bool RemoveShelfMembers(const std::filesystem::path& shelf, const std::vector<std::string>& members,
                        std::string& problem);

// Puts the members in the order given, which must name every member once.
bool ReorderShelf(const std::filesystem::path& shelf, const std::vector<std::string>& members, std::string& problem);

// Records the current generation of members (all when members is empty):
// the way to accept a member that was rebuilt on purpose.
bool RenewShelfMembers(const std::filesystem::path& shelf, const std::vector<std::string>& members,
                       std::string& problem);

} // namespace vesk
