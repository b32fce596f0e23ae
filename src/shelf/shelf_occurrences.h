#pragma once
// The occurrences of a shelf search's records, record by record in the
// result list's order, each read from its own member's pages and index as
// the hit page of that member marks it (concordance/occurrences.h).
#include "concordance/occurrences.h"
#include "shelf/shelf_search.h"

#include <functional>
#include <span>

namespace vesk {

// Receives each record's occurrences (possibly none); returning false stops
// the stream before the next record.
using ShelfOccurrenceSink = std::function<bool(const ShelfRecordRef& record, std::span<const Occurrence> occurrences)>;

// Streams the occurrences of outcome's records (of the search that search
// ran last). Only one page's occurrences are held at a time. Returns false
// when sink stopped it.
bool StreamShelfOccurrences(ShelfSearch& search, const ShelfSearchOutcome& outcome, const ConcordanceQuery& query,
                            const ShelfOccurrenceSink& sink);

} // namespace vesk
