#include "builder/variant_groups.h"

#include "engine/posting_file_format.h"
#include "engine/variant_table.h"
#include "textstore/code_converter.h"

namespace vesk::build {

bool GroupOfSlot(std::string_view table, std::vector<std::int32_t>& groupOfSlot,
                 std::string& error)
{
    VariantTable parsed;
    parsed.Parse(table);
    const VariantGroups& groups = parsed.Groups();
    if (groups.size() > kVariantGroupKeys) {
        error = "yitizi.txt: " + std::to_string(groups.size()) + " variant groups; at most " +
                std::to_string(kVariantGroupKeys) + " fit the index keys";
        return false;
    }
    groupOfSlot.assign(kCharacterSlots, -1);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (const std::uint32_t member : groups[g]) {
            const std::int32_t slot = CodePointToSlot(member);
            if (slot >= 0 && groupOfSlot[static_cast<std::size_t>(slot)] < 0)
                groupOfSlot[static_cast<std::size_t>(slot)] = static_cast<std::int32_t>(g);
        }
    }
    return true;
}

} // namespace vesk::build
