// The one UTF-8 decoder: what is one code point and what is an invalid byte,
// and the whole-text conversions that rest on it.
#include "textstore/utf8_decode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vesk;

namespace {

// Every unit DecodeUtf8 reads from text, in order.
std::vector<char32_t> Units(std::string_view text)
{
    std::vector<char32_t> units;
    for (std::size_t i = 0; i < text.size();)
        units.push_back(DecodeUtf8(text, i));
    return units;
}

} // namespace

TEST(DecodeUtf8, WellFormedAndInvalidUnits)
{
    constexpr char32_t X = kInvalidUtf8;
    const struct {
        const char* name;
        std::string text;
        std::vector<char32_t> units;
    } cases[] = {
        {"ASCII and CJK", "a\xE5\xAD\xB8", {U'a', U'學'}},
        {"four bytes", "\xF0\xA0\x80\x80", {0x20000}},
        {"largest code point", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {X, X, X, X}},
        {"overlong two bytes", "\xC0\xAF", {X, X}},
        {"overlong three bytes", "\xE0\x80\xAF", {X, X, X}},
        {"surrogate", "\xED\xA0\x80", {X, X, X}},
        {"cut short, then ASCII", "\xE5\xAD" "a", {X, X, U'a'}},
        {"cut short at the end", "\xE5\xAD", {X, X}},
        {"lone continuation", "\x80" "b", {X, U'b'}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Units(c.text), c.units) << c.name;
}

TEST(DecodeUtf8, WholeTextConversionsAgreeWithIt)
{
    const std::string text = "a\xE5\xAD\xB8\xED\xA0\x80\xF0\xA0\x80\x80";
    EXPECT_EQ(Utf8ToUtf16(text), u"a學\uFFFD\uFFFD\uFFFD\U00020000");
    EXPECT_EQ(FirstInvalidUtf8(text), std::optional<std::size_t>(4));
    EXPECT_EQ(FirstInvalidUtf8("a\xE5\xAD\xB8"), std::nullopt);
}
