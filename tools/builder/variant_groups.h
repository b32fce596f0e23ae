#pragma once
// The builder's view of the variant table "yitizi.txt": the group of every
// character, read with the engine's own parser (engine/variant_table.h), so
// that a character's postings go under the group key the reader looks up.
// Group g has the key kFirstVariantKey + g; a character belongs to the first
// group that lists it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::build {

// For every character slot, the group number that holds it, or -1. False with
// an error when the table has more groups than there are group keys.
bool GroupOfSlot(std::string_view table, std::vector<std::int32_t>& groupOfSlot,
                 std::string& error);

} // namespace vesk::build
