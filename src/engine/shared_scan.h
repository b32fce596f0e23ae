#pragma once
// A large term's scan shared out in chunks of pages to two threads
// (scan_chunks.h): the caller's thread and a helper kept off its processor.
// It finds what one thread's scan finds, in the same order.
#include "engine/term_search.h"

#include <cstdint>
#include <vector>

namespace vesk {

// Whether ScanTerm shares plan's scan: a phrase or a pair with "*" between,
// with the fast method, when every cursor's stream is large and another
// processor is free (always with ScanMethod::FastInTwo).
bool ShareScan(const TermPlan& plan, const PostingTables& tables, ScanMethod method);

// Scans plan in two threads, appending to pages and counts as ScanTerm
// does. Damage met by either thread makes the term scan again on one
// thread, which reports it in fault as that scan does.
bool ScanShared(const TermPlan& plan, const PostingTables& tables, std::vector<std::uint32_t>& pages,
                std::vector<std::uint32_t>& counts, ScanFault& fault);

} // namespace vesk
