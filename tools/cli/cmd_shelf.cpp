// vesk-tool shelf: makes and changes a shelf, a folder of data folders read
// as one (shelf/shelf_edit.h), and lists its members.
#include "cli/commands.h"
#include "common/command_line.h"
#include "common/options.h"
#include "common/standard_output.h"
#include "shelf/shelf.h"
#include "shelf/shelf_edit.h"

#include <cstdio>
#include <optional>
#include <span>

namespace vesk::tool {
namespace {

int ShelfUsage(const std::string& why)
{
    std::fprintf(stderr, "vesk-tool shelf: %s\n", why.c_str());
    return kExitUsage;
}

int Failed(const std::string& problem, int code)
{
    std::fprintf(stderr, "vesk-tool shelf: %s\n", problem.c_str());
    return code;
}

int ListShelf(const std::filesystem::path& folder)
{
    ShelfManifest manifest;
    std::string problem;
    if (!ReadShelfManifest(folder, manifest, problem))
        return Failed(problem, kExitNoData);
    // Each member as the shelf recorded it, and whether it is still that build.
    bool sound = true;
    for (std::size_t i = 0; i < manifest.members.size(); ++i) {
        const ShelfManifestMember& member = manifest.members[i];
        std::string marker, why;
        const bool ok = CheckShelfMember(folder / member.name, member.generationId, marker, why);
        sound = sound && ok;
        Out().Print("%zu\t%s\t%s\t%s\n", i + 1, member.name.c_str(), member.generationId.c_str(),
                    ok ? "ok" : why.c_str());
    }
    return sound ? kExitOk : kExitDamaged;
}

} // namespace

int RunShelf(const std::filesystem::path&, const Arguments& args)
{
    if (args.size() < 2)
        return ShelfUsage("give an action (make, add, remove, order, renew, list) and the shelf folder");
    const std::string& action = args[0];
    const std::filesystem::path shelf = args[1];
    static constexpr OptionRule kAddOptions[] = {{"--at", "a member position from 1"}};
    const std::span<const OptionRule> options = action == "add" ? kAddOptions : std::span<const OptionRule>();
    ReadArguments read;
    std::string problem;
    if (!ReadCommandLine(std::span(args).subspan(2), options, DashWords::Operands, read, problem))
        return ShelfUsage(problem);
    const std::vector<std::string>& members = read.operands;
    std::optional<std::size_t> position;
    for (const GivenOption& option : read.options) {
        std::uint64_t at = 0;
        if (!ParseNumber(option.value, at) || at == 0)
            return ShelfUsage("--at needs a member position from 1");
        position = static_cast<std::size_t>(at - 1);
    }
    bool done = false;
    if (action == "list") {
        if (!members.empty())
            return ShelfUsage("list takes only the shelf folder");
        return ListShelf(shelf);
    } else if (action == "make") {
        done = MakeShelf(shelf, members, problem);
    } else if (action == "add") {
        done = AddShelfMembers(shelf, members, position, problem);
    } else if (action == "remove") {
        done = RemoveShelfMembers(shelf, members, problem);
    } else if (action == "order") {
        done = ReorderShelf(shelf, members, problem);
    } else if (action == "renew") {
        done = RenewShelfMembers(shelf, members, problem);
    } else {
        return ShelfUsage("unknown action \"" + action + "\" (make, add, remove, order, renew, list)");
    }
    return done ? kExitOk : Failed(problem, kExitNoData);
}

} // namespace vesk::tool
