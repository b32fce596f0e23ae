#pragma once
// A search of a shelf: the one search pipeline (query/search_pipeline.h) run
// on each member the scope reaches, the members in parallel (one worker per
// processor, bounded), and their records put together as one list:
//
// - the whole shelf: each member's pages in page identifier order, the
//   members in shelf order (member, then page: the order of "k:N" ids);
// - a node of the merged contents: its parts' records by page number, ties
//   by member and then page identifier (a single folder orders by page
//   number, ties by page identifier, and a member's pages come after the
//   members before it).
//
// A refused keyword is refused before any member is opened. Each member is
// checked against the manifest before its search and its marker read again
// after, so a member rebuilt since the shelf was opened is refused (with its
// folder named), never read mixed. A cancelled search stops as a whole: no
// member starts after the request, and the outcome holds no records.
#include "query/search_pipeline.h"
#include "shelf/shelf.h"
#include "shelf/shelf_contents.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk {

struct ShelfSearchRequest {
    // Keyword, and/or, variants and layer as for a data folder; its scope is
    // not read (below).
    SearchRequest search;
    // A node of the shelf's merged contents, or null for the whole shelf.
    const ShelfNode* scope = nullptr;
    // No records: each member's engine pages and counts only (scope ignored).
    bool pagesOnly = false;
};

// One record of a shelf's result list: which of the outcome's member
// searches holds it, and where in that search's records. The records stay
// where the pipeline put them; the shelf's list is only their order.
struct ShelfRecordRef {
    std::uint32_t searched = 0; // index into ShelfSearchOutcome::members
    std::uint32_t index = 0;    // index into that outcome's records
};

// One member's search, as the pipeline answered it; its views point into
// the member's FolderSearch (ShelfSearch::Member).
struct ShelfMemberOutcome {
    std::size_t member = 0;
    SearchOutcome outcome;
};

enum class ShelfSearchStatus {
    Done,
    Refused,       // the keyword cannot be searched: refusal says why, nothing opened
    MemberFailed,  // a member was refused or could not be read: problem names its folder
    Cancelled,
};

struct ShelfSearchOutcome {
    ShelfSearchStatus status = ShelfSearchStatus::Done;
    std::optional<KeywordRefusal> refusal;
    std::string problem;
    // The keyword the hit pages mark (the same in every member).
    std::u16string markedKeyword;
    // The result list, in the shelf's order.
    std::vector<ShelfRecordRef> records;
    std::int64_t places = 0; // the sum of the records' counts
    // The members searched, in shelf order.
    std::vector<ShelfMemberOutcome> members;

    const SearchNodeTag& Record(const ShelfRecordRef& ref) const
    {
        return members[ref.searched].outcome.records[ref.index];
    }
    // The 0-based shelf member of a record.
    std::size_t MemberOf(const ShelfRecordRef& ref) const { return members[ref.searched].member; }
};

class ShelfSearch {
public:
    explicit ShelfSearch(const Shelf& shelf);

    // Runs request on the members its scope reaches. workers 0 means one per
    // processor; never more than the members searched.
    ShelfSearchOutcome Run(const ShelfSearchRequest& request, const std::atomic<bool>* cancel = nullptr,
                           std::size_t workers = 0);

    // What member's last search opened (its index, for hit pages and
    // occurrences; its contents).
    FolderSearch& Member(std::size_t member);

private:
    const Shelf& m_shelf;
    std::vector<std::unique_ptr<FolderSearch>> m_members; // made when a member is first searched
};

} // namespace vesk
