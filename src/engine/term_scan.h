#pragma once
// TermScan: one planned term's cursors aligned page by page, and the page
// search on every page where they all stand (page_search.h). ScanTerm runs
// one (term_scan.cpp); a scan shared by two threads runs one per chunk
// (shared_scan.cpp).
#include "engine/lists_in_block.h"
#include "engine/page_lists.h"
#include "engine/page_search.h"
#include "engine/posting_cursor.h"
#include "engine/scan_chunks.h"
#include "engine/skip_table.h"
#include "engine/term_search.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vesk {

struct TermCursor {
    PostingCursor posting;
    std::uint32_t lastPage = 0;
    std::uint32_t termPosition = 0;
    std::uint32_t key = 0;
    SkipTable* skips = nullptr; // the key's skip table (fast method)
    std::uint64_t record = 0;   // number of the current page record in the stream
    std::size_t skipHint = 0;   // no mark before it lies after the cursor
    // This page's position list, decoded in one go (fast method). Cursors
    // of one key stand on the same list: the first of them decodes it and
    // the others (source) read its numbers.
    std::size_t source = 0;
    std::vector<std::uint32_t> numbers; // running sums of the list's numbers
    std::uint32_t numberCount = 0;
    std::uint32_t nextNumber = 0;
    bool damagedAfter = false; // reading number numberCount meets damage
};

// The state of one term's scan over its cursors.
class TermScan {
public:
    TermScan(const TermPlan& plan, const PostingTables& tables, ScanMethod method);

    // Makes this scan search one chunk of a scan shared by two threads
    // (scan_chunks.h): from start (the streams' start for the first chunk)
    // to where the chunks say it ends.
    void SearchChunk(ScanChunks& chunks, std::size_t index, const ChunkStart& start)
    {
        m_pChunks = &chunks;
        m_nChunk = index;
        m_pStart = &start;
        m_nLimit = 0;
    }
    // Sets the cursors' skip tables (one per cursor, taken from the index's
    // by the caller); extend false uses them without adding marks, so that
    // threads may share tables nobody extends meanwhile.
    void UseSkipTables(std::span<SkipTable* const> tables, bool extend)
    {
        for (std::size_t i = 0; i < m_cursors.size(); ++i)
            m_cursors[i].skips = tables[i];
        m_bExtendSkips = extend;
    }
    // Walks the cursors from the streams' start and offers a chunk start
    // each time cursor lead has passed about chunkBytes of its stream, until
    // a stream ends. False on damage.
    bool WalkChunks(ScanChunks& chunks, std::size_t lead, std::uint64_t chunkBytes);

    bool Run(std::vector<std::uint32_t>& pages, std::vector<std::uint32_t>& counts, ScanFault& fault);

private:
    bool RunOneCursor(std::vector<std::uint32_t>& pages, std::vector<std::uint32_t>& counts, ScanFault& fault);
    TermCursor* ReadFirstHeaders();
    bool RunOneKeyPair(std::vector<std::uint32_t>& pages, std::vector<std::uint32_t>& counts, ScanFault& fault);
    bool CountOnOneList(std::span<const std::uint8_t> list, std::uint32_t& places);
    enum class Advance { Reached, Finished, Damaged };
    Advance AdvanceTo(TermCursor& cursor, std::uint32_t target);
    bool Leap(TermCursor& cursor, std::uint32_t target);
    PageEnd SearchPage(std::uint32_t page, std::vector<std::uint32_t>& pages, std::vector<std::uint32_t>& counts);
    template <class Positions>
    PageEnd SearchAllCursors(Positions& positions, std::uint32_t page, std::vector<std::uint32_t>& pages,
                             std::vector<std::uint32_t>& counts);
    bool SearchInBlock(std::uint32_t page, std::vector<std::uint32_t>& pages, std::vector<std::uint32_t>& counts,
                       PageEnd& end);
    PageEnd SearchDecoded(std::uint32_t page, std::vector<std::uint32_t>& pages, std::vector<std::uint32_t>& counts);
    PageEnd CountDecodedPlaces(std::uint32_t page, std::vector<std::uint32_t>& pages,
                               std::vector<std::uint32_t>& counts);
    bool Fault(const TermCursor& cursor, ScanFault& fault) const;

    const TermPlan& m_plan;
    const ScanMethod m_method;
    std::vector<TermCursor> m_cursors;
    std::vector<std::uint32_t> m_aligned;
    std::vector<std::uint32_t> m_common; // working space of CountCommonPositions
    std::vector<AlignedList> m_lists;
    std::vector<ListInBlock> m_listBytes; // the page's lists read straight from their blocks
    std::vector<std::uint32_t> m_bases;   // per cursor: the term positions after its character
    bool m_bInBlockKind = false; // a phrase or a pair with "*" between, searched in block (fast method)
    bool m_bGapPair = false;     // two cursors in two segments
    bool m_bSharedKeys = false; // two cursors stand on one key's stream
    bool m_bOneKeyPair = false; // a phrase or a pair with "*" between of two cursors on one key (fast method)
    std::vector<std::uint32_t> m_oneListSums; // the page's list of such a pair, decoded
    bool m_bGap = false; // the gap flag: kept from pass to pass, clear at the start of the term
    std::uint32_t m_nLastPage = UINT32_MAX; // no page after the earliest of the keys' last pages is found
    // A chunk of a shared scan: it searches the pages below m_nLimit
    // without asking the chunks again.
    bool m_bExtendSkips = true;
    ScanChunks* m_pChunks = nullptr;
    std::size_t m_nChunk = 0;
    const ChunkStart* m_pStart = nullptr;
    std::uint64_t m_nLimit = ScanChunks::kNoEnd;

    bool MayScan(std::uint32_t page)
    {
        if (page < m_nLimit)
            return true;
        m_nLimit = m_pChunks->Limit(m_nChunk, page);
        return page < m_nLimit;
    }
};

} // namespace vesk
