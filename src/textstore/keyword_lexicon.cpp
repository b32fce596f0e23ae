#include "textstore/keyword_lexicon.h"

namespace vesk {

char16_t RefusedUnit(std::u16string_view keyword)
{
    for (char16_t unit : keyword)
        if (IsRefusedCharacter(unit))
            return unit;
    return 0;
}

std::size_t CountTerms(std::u16string_view keyword)
{
    std::size_t terms = 0;
    bool open = false;
    for (char16_t unit : keyword) {
        if (IsTermSeparator(unit)) {
            open = false;
            continue;
        }
        if (IsRefusedCharacter(unit))
            return 0;
        if (!open) {
            open = true;
            ++terms;
        }
    }
    return terms;
}

std::vector<std::u16string_view> SplitTerms(std::u16string_view keyword)
{
    std::vector<std::u16string_view> terms;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= keyword.size(); ++i) {
        if (i < keyword.size() && !IsTermSeparator(keyword[i]))
            continue;
        if (i > start)
            terms.push_back(keyword.substr(start, i - start));
        start = i + 1;
    }
    return terms;
}

} // namespace vesk
