#include "shelf/shelf.h"

#include "datafolder/folder_generation.h"
#include "fileio/own_file.h"

#include <sys/stat.h>

namespace vesk {
namespace {

// A manifest of kShelfMaxMembers members with long names stays well below this.
constexpr std::size_t kMaxManifestSize = 131072;

} // namespace

bool IsShelfFolder(const std::filesystem::path& folder)
{
    struct stat st {};
    return !folder.empty() && ::lstat((folder / kShelfManifestName).c_str(), &st) == 0;
}

bool ReadShelfManifest(const std::filesystem::path& folder, ShelfManifest& manifest, std::string& problem)
{
    const std::filesystem::path path = folder / kShelfManifestName;
    const fileio::OwnFile file = fileio::ReadOwnFile(path, kMaxManifestSize);
    if (file.state == fileio::OwnFileState::Missing) {
        problem = path.string() + ": missing (not a shelf)";
        return false;
    }
    if (file.state != fileio::OwnFileState::Read) {
        problem = file.what.empty() ? path.string() + ": cannot be read" : file.what;
        return false;
    }
    std::string why;
    if (!ParseShelfManifest(file.bytes, manifest, why)) {
        problem = path.string() + ": " + why;
        return false;
    }
    return true;
}

bool CheckShelfMember(const std::filesystem::path& folder, std::string_view recordedId, std::string& markerBytes,
                      std::string& problem)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        problem = folder.string() + ": the member folder is missing";
        return false;
    }
    std::string why;
    if (!CheckFolderGeneration(folder, markerBytes, why)) {
        problem = folder.string() + ": " + why;
        return false;
    }
    FolderGeneration generation;
    if (markerBytes.empty() || !ParseGeneration(markerBytes, generation, why)) {
        problem = folder.string() + ": " + std::string(kGenerationFileName) +
                  " is missing: not the build the shelf recorded";
        return false;
    }
    if (generation.id != recordedId) {
        problem = folder.string() + ": rebuilt or replaced since it was put on the shelf (generation " +
                  generation.id + ", the shelf recorded " + std::string(recordedId) +
                  "; vesk-tool shelf renew accepts it)";
        return false;
    }
    return true;
}

bool ReadMemberMarkerAgain(const ShelfMember& member, std::string_view before, std::string& problem)
{
    std::string after, why;
    if (!ReadGenerationMarker(member.folder, after, why)) {
        problem = member.folder.string() + ": " + why;
        return false;
    }
    if (after != before) {
        problem = member.folder.string() + ": rebuilt while it was being opened";
        return false;
    }
    return true;
}

bool Shelf::Open(const std::filesystem::path& folder, std::string& problem)
{
    m_folder = folder;
    m_members.clear();
    ShelfManifest manifest;
    if (!ReadShelfManifest(folder, manifest, problem))
        return false;
    std::vector<ShelfMember> members;
    members.reserve(manifest.members.size());
    for (const ShelfManifestMember& entry : manifest.members) {
        ShelfMember member{entry.name, folder / entry.name, entry.generationId};
        std::string marker;
        if (!CheckShelfMember(member.folder, member.generationId, marker, problem))
            return false;
        members.push_back(std::move(member));
    }
    m_members = std::move(members);
    return true;
}

} // namespace vesk
