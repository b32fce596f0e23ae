#include "shelf/shelf_occurrences.h"

#include <vector>

namespace vesk {

bool StreamShelfOccurrences(ShelfSearch& search, const ShelfSearchOutcome& outcome, const ConcordanceQuery& query,
                            const ShelfOccurrenceSink& sink)
{
    // Consecutive records of one member go to its index as one run.
    std::vector<std::uint32_t> pages;
    for (std::size_t start = 0; start < outcome.records.size();) {
        const std::uint32_t searched = outcome.records[start].searched;
        std::size_t end = start;
        pages.clear();
        while (end < outcome.records.size() && outcome.records[end].searched == searched)
            pages.push_back(outcome.Record(outcome.records[end++]).nPageID);
        std::size_t next = start;
        const CIndex& index = search.Member(outcome.members[searched].member).Index();
        const bool going = StreamOccurrences(index, pages, query,
                                             [&](std::uint32_t, std::span<const Occurrence> rows) {
                                                 return sink(outcome.records[next++], rows);
                                             });
        if (!going)
            return false;
        start = end;
    }
    return true;
}

} // namespace vesk
