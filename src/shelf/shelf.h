#pragma once
// A shelf opened for reading: its manifest read and every member checked
// against it (present, its build complete and whole, the build the manifest
// recorded). Nothing else of a member is read here: its contents and index
// are opened by whoever needs them (shelf_contents.h, the searches), so
// opening a shelf costs a marker read per member.
//
// A member that fails is refused with one line naming its folder. The same
// check runs again whenever a member is opened (OpenShelfMember), so a member
// rebuilt while the shelf is open is refused then, never read mixed.
#include "shelf/shelf_manifest.h"

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

struct ShelfMember {
    std::string name;                  // folder name inside the shelf
    std::filesystem::path folder;      // shelf folder / name
    std::string generationId;          // as the manifest recorded it
};

// True when folder holds a shelf manifest. A shelf is never a data folder
// itself (the shelf tools refuse one that holds data files).
bool IsShelfFolder(const std::filesystem::path& folder);

// Reads folder's manifest. False with problem set (naming the manifest) when
// it is missing, cannot be read or is not a manifest.
bool ReadShelfManifest(const std::filesystem::path& folder, ShelfManifest& manifest, std::string& problem);

// Checks one member folder against the generation id recorded for it:
// a complete marker whose id is recordedId and whose required files have
// their listed sizes. markerBytes receives the marker as read. False with
// problem set (starting with the member's folder) otherwise.
bool CheckShelfMember(const std::filesystem::path& folder, std::string_view recordedId, std::string& markerBytes,
                      std::string& problem);

class Shelf {
public:
    // Reads the manifest and checks every member. False with problem set
    // (one line, naming the manifest or the member's folder) when the shelf
    // cannot be read as one.
    bool Open(const std::filesystem::path& folder, std::string& problem);

    const std::filesystem::path& Folder() const { return m_folder; }
    std::span<const ShelfMember> Members() const { return m_members; }
    std::size_t MemberCount() const { return m_members.size(); }
    const ShelfMember& Member(std::size_t index) const { return m_members[index]; }

private:
    std::filesystem::path m_folder;
    std::vector<ShelfMember> m_members;
};

// Opens what open(markerBytes) opens of member, under the member's marker:
// the member is checked against the manifest before, and its marker read
// again after, so the files opened are those of the recorded build. False
// with problem set when the member is refused; open's own failure is false
// with a problem naming the member's folder.
template <typename OpenFn>
bool OpenShelfMember(const ShelfMember& member, OpenFn&& open, std::string& problem);

bool ReadMemberMarkerAgain(const ShelfMember& member, std::string_view before, std::string& problem);

template <typename OpenFn>
bool OpenShelfMember(const ShelfMember& member, OpenFn&& open, std::string& problem)
{
    std::string before;
    if (!CheckShelfMember(member.folder, member.generationId, before, problem))
        return false;
    if (!open(std::string_view(before))) {
        problem = member.folder.string() + ": the data cannot be opened";
        return false;
    }
    return ReadMemberMarkerAgain(member, before, problem);
}

} // namespace vesk
