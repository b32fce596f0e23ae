#pragma once
// The Kanseki Repository's catalog as far as a text id names it: KR1a0001
// is a text of the part KR1 經部, class KR1a 易類. Imported Kanripo texts go
// into the category "PART CLASS" ("經部 易類"): the contents tree has three
// levels, the work and its juan take two, so the catalog's part and class
// share the first (the class alone would lose the part; the part alone
// would pile thousands of texts into six categories). The names are the
// public catalog's (its KR1.txt ... KR6.txt), listed in docs/importing.md.
#include <optional>
#include <string>
#include <string_view>

namespace vesk::import {

// "經部 易類" for a text id such as KR1a0001 (the class's letter unknown to
// the table: the part alone); nothing for an id outside the catalog.
std::optional<std::string> KanripoCategory(std::string_view textId);

} // namespace vesk::import
