#include "shelf/shelf_edit.h"

#include "datafolder/folder_generation.h"
#include "fileio/exclusive_file.h"
#include "fileio/folder_lock.h"
#include "shelf/shelf.h"
#include "textstore/data_folder_lookup.h"

#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <system_error>

namespace vesk {
namespace {

namespace fs = std::filesystem;

// The member name an argument stands for: a bare name, or a path whose
// folder is the shelf. Empty with problem set otherwise.
std::string MemberName(const fs::path& shelf, const std::string& argument, std::string& problem)
{
    fs::path given(argument);
    while (!given.empty() && !given.has_filename()) // "canon-1/" names canon-1
        given = given.parent_path();
    std::string name = given.filename().string();
    if (given.has_parent_path()) {
        std::error_code ec1, ec2;
        const fs::path parent = fs::weakly_canonical(fs::absolute(given).parent_path(), ec1);
        const fs::path home = fs::weakly_canonical(fs::absolute(shelf), ec2);
        if (ec1 || ec2 || parent != home) {
            problem = argument + ": a member must be a folder directly inside the shelf " + shelf.string();
            return {};
        }
    }
    if (!IsShelfMemberName(name)) {
        problem = argument + ": not a member folder name (one folder name without spaces)";
        return {};
    }
    return name;
}

// The generation id of the data folder that is to become a member.
bool CurrentGenerationId(const fs::path& folder, std::string& id, std::string& problem)
{
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !IsDataFolder(folder)) {
        problem = folder.string() + ": not a data folder inside the shelf";
        return false;
    }
    std::string marker, why;
    if (!CheckFolderGeneration(folder, marker, why)) {
        problem = folder.string() + ": " + why;
        return false;
    }
    FolderGeneration generation;
    if (marker.empty() || !ParseGeneration(marker, generation, why)) {
        problem = folder.string() + ": has no generation marker to record (build it with vesk-build)";
        return false;
    }
    id = generation.id;
    return true;
}

bool ResolveMembers(const fs::path& shelf, const std::vector<std::string>& arguments, std::vector<std::string>& names,
                    std::string& problem)
{
    names.clear();
    for (const std::string& argument : arguments) {
        std::string name = MemberName(shelf, argument, problem);
        if (name.empty())
            return false;
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            problem = name + ": named twice";
            return false;
        }
        names.push_back(std::move(name));
    }
    return true;
}

bool WriteManifest(const fs::path& shelf, const ShelfManifest& manifest, std::string& problem)
{
    if (manifest.members.size() > kShelfMaxMembers) {
        problem = "a shelf holds at most " + std::to_string(kShelfMaxMembers) + " members";
        return false;
    }
    return fileio::WriteFileAtomically(shelf / kShelfManifestName, FormatShelfManifest(manifest), problem);
}

std::vector<ShelfManifestMember>::iterator Find(ShelfManifest& manifest, const std::string& name)
{
    return std::find_if(manifest.members.begin(), manifest.members.end(),
                        [&](const ShelfManifestMember& m) { return m.name == name; });
}

// Runs change on the shelf's manifest under its lock and writes the result.
bool ChangeShelf(const fs::path& shelf, const std::vector<std::string>& arguments,
                 const std::function<bool(ShelfManifest&, const std::vector<std::string>&, std::string&)>& change,
                 std::string& problem)
{
    fileio::FolderLock lock;
    if (!lock.Acquire(shelf, problem))
        return false;
    ShelfManifest manifest;
    std::vector<std::string> names;
    if (!ReadShelfManifest(shelf, manifest, problem) || !ResolveMembers(shelf, arguments, names, problem) ||
        !change(manifest, names, problem))
        return false;
    return WriteManifest(shelf, manifest, problem);
}

} // namespace

namespace {

enum class Existing { refuse, replace };

bool WriteWholeShelf(const fs::path& shelf, const std::vector<std::string>& members, Existing existing,
                     std::string& problem, bool callerHoldsLock = false)
{
    if (members.empty()) {
        problem = "a shelf needs at least one member";
        return false;
    }
    fileio::FolderLock lock;
    if (!callerHoldsLock && !lock.Acquire(shelf, problem))
        return false;
    if (existing == Existing::refuse && IsShelfFolder(shelf)) {
        problem = (shelf / kShelfManifestName).string() + ": the shelf exists already (add members to it)";
        return false;
    }
    if (IsDataFolder(shelf)) {
        problem = shelf.string() + ": a data folder cannot also be a shelf (make the shelf around it)";
        return false;
    }
    std::vector<std::string> names;
    if (!ResolveMembers(shelf, members, names, problem))
        return false;
    ShelfManifest manifest;
    for (const std::string& name : names) {
        std::string id;
        if (!CurrentGenerationId(shelf / name, id, problem))
            return false;
        manifest.members.push_back({id, name});
    }
    return WriteManifest(shelf, manifest, problem);
}

} // namespace

bool MakeShelf(const fs::path& shelf, const std::vector<std::string>& members, std::string& problem)
{
    return WriteWholeShelf(shelf, members, Existing::refuse, problem);
}

bool WriteShelf(const fs::path& shelf, const std::vector<std::string>& members, std::string& problem,
                bool callerHoldsLock)
{
    return WriteWholeShelf(shelf, members, Existing::replace, problem, callerHoldsLock);
}

bool AddShelfMembers(const fs::path& shelf, const std::vector<std::string>& members,
                     std::optional<std::size_t> position, std::string& problem)
{
    return ChangeShelf(shelf, members, [&](ShelfManifest& manifest, const std::vector<std::string>& names,
                                           std::string& why) {
        if (names.empty())
            return why = "no member named", false;
        std::vector<ShelfManifestMember> added;
        for (const std::string& name : names) {
            if (Find(manifest, name) != manifest.members.end())
                return why = name + ": on the shelf already", false;
            std::string id;
            if (!CurrentGenerationId(shelf / name, id, why))
                return false;
            added.push_back({id, name});
        }
        const std::size_t at = std::min(position.value_or(manifest.members.size()), manifest.members.size());
        manifest.members.insert(manifest.members.begin() + static_cast<std::ptrdiff_t>(at), added.begin(),
                                added.end());
        return true;
    }, problem);
}

bool RemoveShelfMembers(const fs::path& shelf, const std::vector<std::string>& members, std::string& problem)
{
    return ChangeShelf(shelf, members, [&](ShelfManifest& manifest, const std::vector<std::string>& names,
                                           std::string& why) {
        if (names.empty())
            return why = "no member named", false;
        for (const std::string& name : names) {
            const auto found = Find(manifest, name);
            if (found == manifest.members.end())
                return why = name + ": not on the shelf", false;
            manifest.members.erase(found);
        }
        if (manifest.members.empty())
            return why = "a shelf keeps at least one member (remove the shelf's manifest to undo the shelf)", false;
        return true;
    }, problem);
}

bool ReorderShelf(const fs::path& shelf, const std::vector<std::string>& members, std::string& problem)
{
    return ChangeShelf(shelf, members, [&](ShelfManifest& manifest, const std::vector<std::string>& names,
                                           std::string& why) {
        if (names.size() != manifest.members.size())
            return why = "the new order must name every member once (" + std::to_string(manifest.members.size()) +
                         " members)",
                   false;
        ShelfManifest ordered;
        for (const std::string& name : names) {
            const auto found = Find(manifest, name);
            if (found == manifest.members.end())
                return why = name + ": not on the shelf", false;
            ordered.members.push_back(*found);
        }
        manifest = std::move(ordered);
        return true;
    }, problem);
}

bool RenewShelfMembers(const fs::path& shelf, const std::vector<std::string>& members, std::string& problem)
{
    return ChangeShelf(shelf, members, [&](ShelfManifest& manifest, const std::vector<std::string>& names,
                                           std::string& why) {
        for (ShelfManifestMember& member : manifest.members) {
            if (!names.empty() && std::find(names.begin(), names.end(), member.name) == names.end())
                continue;
            if (!CurrentGenerationId(shelf / member.name, member.generationId, why))
                return false;
        }
        for (const std::string& name : names)
            if (Find(manifest, name) == manifest.members.end())
                return why = name + ": not on the shelf", false;
        return true;
    }, problem);
}

} // namespace vesk
