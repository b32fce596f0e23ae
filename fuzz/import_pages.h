#pragma once
// What the importer's fuzz targets check on every volume a reader gives:
// its pages, cut by Paginate, are well-formed UTF-8 pages of the reader's
// shape (a title and two cells), none over the index's positions per page,
// and a page's characters stay within 1.1 x the page length when the
// volume has no page markers of its own.
#include "import/volume_text.h"

#include <cstdint>

namespace vesk::fuzz {

// Paginates volume with pageChars (1 .. 25000) and checks every page.
void CheckPages(const import::VolumeText& volume, std::uint32_t pageChars, bool keepLines);

} // namespace vesk::fuzz
