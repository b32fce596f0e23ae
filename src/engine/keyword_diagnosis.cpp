#include "engine/keyword_diagnosis.h"

#include "engine/term_search.h"
#include "textstore/keyword_lexicon.h"

#include <algorithm>
#include <string>

namespace vesk {
namespace {

// The engine's own steps: stars normalised, keyless characters dropped; what
// is left besides the wildcards is looked up in the index.
bool HoldsSearchableCharacter(std::u16string_view term)
{
    const std::u16string kept = DropKeylessCharacters(NormaliseStars(term));
    return std::any_of(kept.begin(), kept.end(), [](char16_t unit) { return !IsWildcard(unit); });
}

} // namespace

KeywordDiagnosis DiagnoseKeyword(std::u16string_view keyword, bool intersect)
{
    KeywordDiagnosis diagnosis;
    if (const char16_t unit = RefusedUnit(keyword)) {
        diagnosis.fault = KeywordFault::RejectedCharacter;
        diagnosis.character = unit;
        return diagnosis;
    }
    std::u16string_view firstUnsearchable;
    bool anyTerm = false;
    bool anySearchable = false;
    for (const std::u16string_view term : SplitTerms(keyword)) {
        anyTerm = true;
        if (HoldsSearchableCharacter(term))
            anySearchable = true;
        else if (firstUnsearchable.empty())
            firstUnsearchable = term;
    }
    if (!anyTerm) {
        diagnosis.fault = KeywordFault::NoTerm;
    } else if (!firstUnsearchable.empty() && (intersect || !anySearchable)) {
        diagnosis.fault = KeywordFault::NothingSearchable;
        diagnosis.term = firstUnsearchable;
    }
    return diagnosis;
}

} // namespace vesk
