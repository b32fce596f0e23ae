#include "vertical/vertical_forms.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace vesk::vertical {
namespace {

constexpr char32_t kNoHead[] = {
    U'、', U'。', U'，', U'．', U'：', U'；', U'？', U'！', U'）', U'」', U'』', U'〕', U'】', U'》', U'〉',
    U'］', U'｝', U'〙', U'〗', U'・', U'ー', U'…', U'‥', U'々', U'ゝ', U'ゞ', U'ヽ', U'ヾ', U'ぁ', U'ぃ',
    U'ぅ', U'ぇ', U'ぉ', U'っ', U'ゃ', U'ゅ', U'ょ', U'ァ', U'ィ', U'ゥ', U'ェ', U'ォ', U'ッ', U'ャ',
    U'ュ', U'ョ', U',', U'.', U')', U']', U'}', U'?', U'!', U':', U';', U'’', U'”',
};
constexpr char32_t kNoFoot[] = {
    U'（', U'「', U'『', U'〔', U'【', U'《', U'〈', U'［', U'｛', U'〘', U'〖', U'(', U'[', U'{', U'‘', U'“',
};

// Sorted by the first member.
constexpr std::pair<char32_t, char32_t> kForms[] = {
    {U'!', 0xFE15},    {U',', 0xFE10},    {U':', 0xFE13},    {U';', 0xFE14},    {U'?', 0xFE16},
    {0x2014, 0xFE31},  {0x2015, 0xFE31},  {0x2025, 0xFE30},  {0x2026, 0xFE19},  {0x3001, 0xFE11},
    {0x3002, 0xFE12},  {0x3008, 0xFE3F},  {0x3009, 0xFE40},  {0x300A, 0xFE3D},  {0x300B, 0xFE3E},
    {0x300C, 0xFE41},  {0x300D, 0xFE42},  {0x300E, 0xFE43},  {0x300F, 0xFE44},  {0x3010, 0xFE3B},
    {0x3011, 0xFE3C},  {0x3014, 0xFE39},  {0x3015, 0xFE3A},  {0x3016, 0xFE17},  {0x3017, 0xFE18},
    {0xFF01, 0xFE15},  {0xFF08, 0xFE35},  {0xFF09, 0xFE36},  {0xFF0C, 0xFE10},  {0xFF1A, 0xFE13},
    {0xFF1B, 0xFE14},  {0xFF1F, 0xFE16},  {0xFF3B, 0xFE47},  {0xFF3D, 0xFE48},  {0xFF5B, 0xFE37},
    {0xFF5D, 0xFE38},
};

template <std::size_t N>
bool Contains(const char32_t (&set)[N], char32_t c)
{
    return std::find(std::begin(set), std::end(set), c) != std::end(set);
}

} // namespace

bool IsNoHead(char32_t c)
{
    return Contains(kNoHead, c);
}

bool IsNoFoot(char32_t c)
{
    return Contains(kNoFoot, c);
}

char32_t VerticalForm(char32_t c)
{
    const auto* found = std::lower_bound(std::begin(kForms), std::end(kForms), c,
                                         [](const auto& form, char32_t key) { return form.first < key; });
    return found != std::end(kForms) && found->first == c ? found->second : 0;
}

bool IsCornerPunctuation(char32_t c)
{
    return c == U'、' || c == U'。' || c == U'，' || c == U'．' || c == U',' || c == U'.';
}

bool IsTurned(char32_t c)
{
    if (c < 0x2000)
        return c > U' ' && c != 0xA0;
    // Dashes, brackets and the wave dash of the CJK block, and the
    // half-width forms.
    return (c >= 0x2010 && c <= 0x2015) || c == 0x2026 || c == 0x301C || c == 0x30FC ||
           (c >= 0xFF08 && c <= 0xFF09) || (c >= 0xFF3B && c <= 0xFF3D) || (c >= 0xFF5B && c <= 0xFF5E) ||
           (c >= 0xFF61 && c <= 0xFFEF) || (c >= 0x3008 && c <= 0x3011) || (c >= 0x3014 && c <= 0x301B);
}

} // namespace vesk::vertical
