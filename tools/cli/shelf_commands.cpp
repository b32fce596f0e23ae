// vesk-tool contents, page, render and check on a shelf.
#include "cli/shelf_commands.h"

#include "common/options.h"
#include "common/standard_output.h"
#include "shelf/shelf.h"
#include "shelf/shelf_contents.h"
#include "shelf/shelf_place.h"
#include "textstore/data_folder_lookup.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace vesk::tool {
namespace {

// Runs a single-folder command on the member that its page or record
// options name: each value of those options ("--id 2:14") must be
// MEMBER:NUMBER, all of one member, and is passed on as NUMBER.
int RunOnNamedMember(const char* command, const std::filesystem::path& folder, const Arguments& args,
                     std::initializer_list<const char*> options,
                     int (*run)(const std::filesystem::path&, const Arguments&))
{
    Shelf shelf;
    if (!OpenShelfForCommand(command, folder, shelf))
        return kExitNoData;
    Arguments passed;
    std::optional<std::size_t> member;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") {
            passed.insert(passed.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        bool taken = false;
        for (const char* option : options) {
            std::string value;
            bool ok = true;
            const std::size_t at = i;
            if (!TakeValue(args, i, option, value, ok))
                continue;
            taken = true;
            if (!ok) {
                passed.push_back(args[at]); // the command names the missing value
                break;
            }
            const auto place = ParseShelfPlace(value, shelf.MemberCount());
            if (!place || (member && *member != place->member)) {
                std::fprintf(stderr,
                             "vesk-tool %s: %s needs MEMBER:NUMBER on a shelf (members 1 to %zu), one member "
                             "throughout\n",
                             command, option, shelf.MemberCount());
                return kExitUsage;
            }
            member = place->member;
            passed.push_back(option);
            passed.push_back(std::to_string(place->number));
            break;
        }
        if (!taken)
            passed.push_back(args[i]);
    }
    // Without a member the command's own usage message says what is missing.
    return run(member ? shelf.Member(*member).folder : folder, passed);
}

} // namespace

bool OpenShelfForCommand(const char* command, const std::filesystem::path& folder, Shelf& shelf)
{
    std::string problem;
    if (shelf.Open(folder, problem))
        return true;
    std::fprintf(stderr, "vesk-tool %s: %s\n", command, problem.c_str());
    return false;
}

int RunContentsOnShelf(const std::filesystem::path& folder, const Arguments& args)
{
    if (!args.empty()) {
        std::fprintf(stderr, "vesk-tool contents: takes no arguments\n");
        return kExitUsage;
    }
    Shelf shelf;
    if (!OpenShelfForCommand("contents", folder, shelf))
        return kExitNoData;
    ShelfContents contents;
    std::string problem;
    if (!contents.Load(shelf, problem)) {
        std::fprintf(stderr, "vesk-tool contents: %s\n", problem.c_str());
        return kExitNoData;
    }
    Out().Write(contents.Listing());
    return kExitOk;
}

int RunPageOnShelf(const std::filesystem::path& folder, const Arguments& args)
{
    return RunOnNamedMember("page", folder, args, {"--id", "--record"}, RunPage);
}

int RunRenderOnShelf(const std::filesystem::path& folder, const Arguments& args)
{
    return RunOnNamedMember("render", folder, args, {"--id"}, RunRender);
}

int RunCheckOnShelf(const std::filesystem::path& folder, const Arguments& args)
{
    if (!args.empty()) {
        std::fprintf(stderr, "vesk-tool check: takes no arguments\n");
        return kExitUsage;
    }
    ShelfManifest manifest;
    std::string problem;
    if (!ReadShelfManifest(folder, manifest, problem)) {
        Out().Print("%s\n", problem.c_str());
        return kExitDamaged;
    }
    bool damaged = false;
    if (IsDataFolder(folder)) {
        Out().Print("%s: holds data files beside the shelf's manifest (a shelf is not a data folder)\n",
                    folder.c_str());
        damaged = true;
    }
    for (std::size_t i = 0; i < manifest.members.size(); ++i) {
        const ShelfManifestMember& entry = manifest.members[i];
        const std::filesystem::path member = folder / entry.name;
        Out().Print("member %zu: %s\n", i + 1, member.c_str());
        std::string marker;
        if (!CheckShelfMember(member, entry.generationId, marker, problem)) {
            Out().Print("%s\n", problem.c_str());
            damaged = true;
            if (!std::filesystem::is_directory(member))
                continue;
        }
        const int code = CheckDataFolder(member);
        if (code == kExitNoData || code == kExitDamaged)
            damaged = true;
        else if (code != kExitOk)
            return code;
    }
    // A data folder inside the shelf that the manifest does not list is not
    // read: named, not damage.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        const bool listed = std::any_of(manifest.members.begin(), manifest.members.end(),
                                        [&](const ShelfManifestMember& m) { return m.name == name; });
        if (!listed && entry.is_directory(ec) && IsDataFolder(entry.path()))
            Out().Print("%s: a data folder inside the shelf but not on it (vesk-tool shelf add puts it on)\n",
                        entry.path().c_str());
    }
    if (!damaged)
        Out().Print("sound: a shelf of %zu members\n", manifest.members.size());
    return damaged ? kExitDamaged : kExitOk;
}

} // namespace vesk::tool
