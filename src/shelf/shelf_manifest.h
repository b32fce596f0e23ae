#pragma once
// The manifest "vesk-shelf.txt" of a shelf: a folder that holds several data
// folders (its members) read and searched as one (docs/formats.md, "Shelf").
//
//   vesk shelf 1
//   member 3f09c2d4a1b87e65 canon-1     (generation id, folder name)
//   member 9a0b1c2d3e4f5061 canon-2
//
// Members are in shelf order: their contents follow each other, and member
// k (1-based) names its pages and records "k:N". The generation id is the
// one the member's marker had when it was added (or renewed), so a member
// rebuilt or replaced since is noticed and refused, not read mixed.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

inline constexpr std::string_view kShelfManifestName = "vesk-shelf.txt";
// More members than any desktop corpus needs (all premodern Chinese text is
// a few dozen folders' worth); bounds what opening a shelf may cost.
inline constexpr std::size_t kShelfMaxMembers = 255;

struct ShelfManifestMember {
    std::string generationId; // 16 lowercase hexadecimal digits
    std::string name;         // a folder directly inside the shelf
    bool operator==(const ShelfManifestMember&) const = default;
};

struct ShelfManifest {
    std::vector<ShelfManifestMember> members; // in shelf order
};

std::string FormatShelfManifest(const ShelfManifest& manifest);
// False with problem set ("line N: ...") when bytes are not a manifest: a
// wrong first line, an unknown line, a bad id or name, a name listed twice,
// no member, or more than kShelfMaxMembers.
bool ParseShelfManifest(std::string_view bytes, ShelfManifest& manifest, std::string& problem);

// A member's folder name as the manifest may hold it: one plain component
// (no "/", not "." or "..", no space or control character, not a name the
// data files or the manifest use).
bool IsShelfMemberName(std::string_view name);

} // namespace vesk
