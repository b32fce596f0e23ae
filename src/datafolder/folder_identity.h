#pragma once
// The one spelling of a data folder under which the reader keeps what it
// remembers of it (bookmarks, keyword history): absolute, links resolved as
// far as the path exists, "." and ".." gone. Two ways of naming one folder
// then find the same records.
#include <filesystem>

namespace vesk {

// The canonical path of folder; folder itself, normalised, when it cannot be
// resolved.
std::filesystem::path CanonicalFolder(const std::filesystem::path& folder);

} // namespace vesk
