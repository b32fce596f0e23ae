#pragma once
// Pages and contents records of a shelf are named by member and number:
// "2:14381" is page (or record) 14381 of the second member. Members count
// from 1 in shelf order; the number is the member's own, as a single data
// folder names it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vesk {

struct ShelfPlace {
    std::size_t member = 0; // 0-based index into the shelf's members
    std::uint32_t number = 0;
    bool operator==(const ShelfPlace&) const = default;
};

// "M:N" with M in 1..memberCount and N a decimal number below 2^32; nullopt
// for anything else (no sign, no spaces, no leading "+").
std::optional<ShelfPlace> ParseShelfPlace(std::string_view text, std::size_t memberCount);

// "M:N" of place (M 1-based).
std::string FormatShelfPlace(const ShelfPlace& place);
std::string FormatShelfPlace(std::size_t member, std::uint32_t number);

} // namespace vesk
