#include "import_pages.h"

#include "fuzz_input.h"

#include "import/paginate.h"
#include "import/text_decoding.h"

#include <string>

namespace vesk::fuzz {

void CheckPages(const import::VolumeText& volume, std::uint32_t pageChars, bool keepLines)
{
    import::PaginateOptions options;
    options.pageChars = pageChars;
    options.keepLines = keepLines;
    options.titlePrefix = "work volume";
    std::uint32_t split = 0, pages = 0;
    import::Paginate(volume, options, [&](import::PageOut&& page) {
        ++pages;
        Require(import::FirstInvalidUtf8(page.html) == std::string::npos, "a page is UTF-8");
        const std::size_t first = page.html.find("<TD");
        Require(first != std::string::npos && page.html.find("<TD", first + 3) != std::string::npos,
                "a page has two cells");
        Require(page.html.find("<title>work volume") != std::string::npos, "a page has its title");
    }, split);
    Require(split <= pages, "split pages are pages");
}

} // namespace vesk::fuzz
