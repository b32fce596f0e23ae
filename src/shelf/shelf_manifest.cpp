#include "shelf/shelf_manifest.h"

#include "datafolder/folder_generation.h"
#include "textstore/split_pieces.h"

#include <algorithm>

namespace vesk {
namespace {

constexpr std::string_view kFirstLine = "vesk shelf 1";

bool IsGenerationId(std::string_view id)
{
    return id.size() == 16 &&
           std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

} // namespace

bool IsShelfMemberName(std::string_view name)
{
    if (name.empty() || name.size() > 255 || name == "." || name == ".." || name == kShelfManifestName ||
        name == kGenerationFileName || IsRequiredDataFile(name))
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '/' || static_cast<unsigned char>(c) <= ' ' || c == 0x7f; });
}

std::string FormatShelfManifest(const ShelfManifest& manifest)
{
    std::string out(kFirstLine);
    out += '\n';
    for (const ShelfManifestMember& member : manifest.members)
        out += "member " + member.generationId + " " + member.name + "\n";
    return out;
}

bool ParseShelfManifest(std::string_view bytes, ShelfManifest& manifest, std::string& problem)
{
    manifest = {};
    int line = 0;
    bool ok = true, ended = false;
    ForEachPiece(bytes, '\n', [&](std::string_view text) {
        ++line;
        if (!ok)
            return;
        const auto bad = [&](const std::string& what) {
            problem = "line " + std::to_string(line) + ": " + what;
            ok = false;
        };
        if (ended) { // only the empty piece after the last LF may follow an empty line
            --line;
            bad("an empty line inside the manifest");
            return;
        }
        if (text.empty() && line > 1) {
            ended = true;
            return;
        }
        if (line == 1) {
            if (text != kFirstLine)
                bad("not a shelf manifest");
            return;
        }
        if (!text.starts_with("member ")) {
            bad("unknown line");
            return;
        }
        const std::string_view rest = text.substr(7);
        const std::size_t space = rest.find(' ');
        if (space == std::string_view::npos || !IsGenerationId(rest.substr(0, space))) {
            bad("a member line needs a generation id of 16 hexadecimal digits and a folder name");
            return;
        }
        const std::string_view name = rest.substr(space + 1);
        if (!IsShelfMemberName(name)) {
            bad("\"" + std::string(name) + "\" is not a member folder name");
            return;
        }
        if (std::any_of(manifest.members.begin(), manifest.members.end(),
                        [&](const ShelfManifestMember& m) { return m.name == name; })) {
            bad("member \"" + std::string(name) + "\" listed twice");
            return;
        }
        if (manifest.members.size() == kShelfMaxMembers) {
            bad("more than " + std::to_string(kShelfMaxMembers) + " members");
            return;
        }
        manifest.members.push_back({std::string(rest.substr(0, space)), std::string(name)});
    });
    if (ok && !ended && line > 1) {
        problem = "line " + std::to_string(line) + ": the last line has no line end (a manifest cut short)";
        ok = false;
    }
    if (ok && manifest.members.empty()) {
        problem = "the manifest lists no member";
        ok = false;
    }
    return ok;
}

} // namespace vesk
