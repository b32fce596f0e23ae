#pragma once
// The one UTF-8 decoder of the core and the tools. A well-formed sequence (no
// overlong form, no surrogate, at most U+10FFFF, not cut short) is one code
// point; any other byte is one invalid unit on its own and decoding resumes
// at the next byte, which is also how the index counts positions.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vesk {

inline constexpr char32_t kInvalidUtf8 = 0xFFFFFFFF;

// Decodes the unit starting at bytes[i] and moves i past it. Returns the code
// point, or kInvalidUtf8 for an invalid byte (then i moves by one).
char32_t DecodeUtf8(std::string_view bytes, std::size_t& i);

// UTF-8 to UTF-16 for text that arrives from outside (command-line keywords):
// every invalid byte becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view bytes);

// The offset of the first byte that does not start a well-formed sequence
// (the first byte Utf8ToUtf16 would replace); none when bytes is valid UTF-8.
std::optional<std::size_t> FirstInvalidUtf8(std::string_view bytes);

} // namespace vesk
