#include "shelf/shelf_place.h"

namespace vesk {
namespace {

std::optional<std::uint64_t> ParseDecimal(std::string_view text)
{
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

} // namespace

std::optional<ShelfPlace> ParseShelfPlace(std::string_view text, std::size_t memberCount)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const auto member = ParseDecimal(text.substr(0, colon));
    const auto number = ParseDecimal(text.substr(colon + 1));
    if (!member || !number || *member == 0 || *member > memberCount || *number > UINT32_MAX)
        return std::nullopt;
    return ShelfPlace{static_cast<std::size_t>(*member - 1), static_cast<std::uint32_t>(*number)};
}

std::string FormatShelfPlace(std::size_t member, std::uint32_t number)
{
    return std::to_string(member + 1) + ":" + std::to_string(number);
}

std::string FormatShelfPlace(const ShelfPlace& place)
{
    return FormatShelfPlace(place.member, place.number);
}

} // namespace vesk
