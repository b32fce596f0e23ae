#pragma once
// The benchmark's one way into a shelf search: a query of the comparison
// (compare/query.h) run by the core's shelf search (shelf/shelf_search.h),
// every member the whole-shelf scope reaches, with the full result list
// (every record named in its category), as the reader and vesk-tool list it.
#include "compare/query.h"
#include "shelf/shelf.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace vesk::bench {

struct ShelfAnswer {
    bool ok = false;
    std::string problem;  // when not ok
    std::size_t records = 0;
    std::int64_t places = 0;
};

class ShelfSearcher {
public:
    bool Open(const std::filesystem::path& folder, std::string& problem);
    const Shelf& Opened() const { return m_shelf; }

    // A search from the opened shelf: nothing of an earlier search is kept
    // (each call starts a new shelf search, which opens the members' indexes
    // for it). workers 0: one per processor.
    ShelfAnswer Run(const Query& query, std::size_t workers = 0) const;

private:
    Shelf m_shelf;
};

} // namespace vesk::bench
