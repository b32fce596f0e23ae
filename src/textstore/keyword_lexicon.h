#pragma once
// The lexical rules of a keyword, shared by everything that reads one (the
// engine, the hit pages, the keyword query, the pane, the tools):
//
//   keyword    := sep* term (sep+ term)* sep*
//   sep        := U+0020 | U+3000
//   term       := one or more characters other than a separator
//   wildcards  := "*" (any run), "?" and "？" (any one character)
//
// A keyword may hold no character below U+0100 besides U+0020, "*" and "?":
// Latin letters, digits and ASCII punctuation are refused. Whether a keyword
// can be searched at all is judged here (RefusedUnit, CountTerms) and
// nowhere else.
#include <cstddef>
#include <string_view>
#include <vector>

namespace vesk {

inline constexpr char16_t kTermSeparator = u' ';       // the separator the engine splits on
inline constexpr char16_t kIdeographicSpace = u'\u3000'; // typed between terms like U+0020
inline constexpr char16_t kAnyRun = u'*';
inline constexpr char16_t kAnyOne = u'?';
inline constexpr char16_t kFullWidthAnyOne = u'\uFF1F';
inline constexpr char16_t kExclusionMark = u'-';       // "-term" excludes a term
// The first code point a keyword may hold freely.
inline constexpr char32_t kFirstSearchable = 0x100;

constexpr bool IsTermSeparator(char32_t c)
{
    return c == kTermSeparator || c == kIdeographicSpace;
}

constexpr bool IsWildcard(char32_t c)
{
    return c == kAnyRun || c == kAnyOne || c == kFullWidthAnyOne;
}

// A character the engine turns down: below U+0100 and neither U+0020, "*"
// nor "?".
constexpr bool IsRefusedCharacter(char32_t c)
{
    return c < kFirstSearchable && c != kTermSeparator && c != kAnyRun && c != kAnyOne;
}

// The first unit of keyword the engine turns down; 0 when there is none.
char16_t RefusedUnit(std::u16string_view keyword);

// The terms of keyword: 0 when it holds a refused unit or only separators.
std::size_t CountTerms(std::u16string_view keyword);

// The terms of keyword in order, as views into it; either separator splits.
std::vector<std::u16string_view> SplitTerms(std::u16string_view keyword);

} // namespace vesk
