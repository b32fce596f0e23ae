// ScanTerm: a planned term scanned on this thread, or shared out in chunks
// to two threads when it is large enough (shared_scan.h).
#include "engine/term_scan.h"

#include "engine/one_key_pair.h"
#include "engine/shared_scan.h"

#include <algorithm>

namespace vesk {
namespace {

// Positions read from the stream number by number, as the procedure asks.
class StreamPositions {
public:
    explicit StreamPositions(std::vector<TermCursor>& cursors) : m_cursors(cursors) {}
    bool HasMore(std::size_t i) const { return m_cursors[i].posting.Remaining() != 0; }
    bool Read(std::size_t i, std::uint32_t& value) { return m_cursors[i].posting.ReadPosition(value); }

private:
    std::vector<TermCursor>& m_cursors;
};

// Positions from the lists decoded for the page. A list cut short by damage
// reports more to read, and the read there fails, as the stream's would.
class DecodedPositions {
public:
    explicit DecodedPositions(std::vector<TermCursor>& cursors) : m_cursors(cursors) {}
    bool HasMore(std::size_t i) const
    {
        const TermCursor& c = m_cursors[i];
        return c.nextNumber < c.numberCount || c.damagedAfter;
    }
    bool Read(std::size_t i, std::uint32_t& value)
    {
        TermCursor& c = m_cursors[i];
        if (c.nextNumber == c.numberCount) {
            m_nFailed = i;
            return false;
        }
        const std::uint32_t* sums = m_cursors[c.source].numbers.data();
        value = c.nextNumber == 0 ? sums[0] : sums[c.nextNumber] - sums[c.nextNumber - 1];
        ++c.nextNumber;
        return true;
    }
    // The cursor whose read failed.
    std::size_t Failed() const { return m_nFailed; }

private:
    std::vector<TermCursor>& m_cursors;
    std::size_t m_nFailed = 0;
};

// Room in pages and counts for the pages a cursor on page can still give
// (the key's pages ascend strictly up to its last page), taken in one step
// when the arrays are full: a frequent character's hundreds of thousands of
// pages are then not copied again and again while the arrays grow.
void ReserveForPages(std::vector<std::uint32_t>& pages, std::vector<std::uint32_t>& counts, std::uint32_t page,
                     std::uint32_t lastPage)
{
    // A damaged last page must not make a huge reservation: no data folder
    // holds more pages than kMostRoom (its page store ends well before).
    constexpr std::size_t kFirstRoom = 1024, kMostRoom = std::size_t{1} << 21;
    const std::size_t left = page <= lastPage ? std::min<std::size_t>(std::size_t{lastPage - page} + 1, kMostRoom)
                                              : kFirstRoom;
    const std::size_t room = pages.capacity() == 0 ? std::min(left, kFirstRoom) : left;
    pages.reserve(pages.size() + room);
    counts.reserve(counts.size() + room);
}

inline void MakeRoomForPages(std::vector<std::uint32_t>& pages, std::vector<std::uint32_t>& counts,
                             std::uint32_t page, std::uint32_t lastPage)
{
    if (pages.size() == pages.capacity() || counts.size() == counts.capacity())
        ReserveForPages(pages, counts, page, lastPage);
}

} // namespace

TermScan::TermScan(const TermPlan& plan, const PostingTables& tables, ScanMethod method)
    : m_plan(plan), m_method(method)
{
    m_cursors.reserve(plan.cursors.size());
    for (const TermCursorPlan& planned : plan.cursors) {
        TermCursor cursor;
        cursor.posting = PostingCursor(tables.data, tables.links,
                                       static_cast<std::uint32_t>(tables.firstBlocks[planned.key]));
        cursor.lastPage = tables.lastPages[planned.key];
        m_nLastPage = std::min(m_nLastPage, cursor.lastPage);
        cursor.termPosition = planned.termPosition;
        cursor.key = planned.key;
        if (method != ScanMethod::StepByStep && tables.skipTables != nullptr && plan.cursors.size() > 1)
            cursor.skips = &tables.skipTables->Find(planned.key);
        cursor.source = m_cursors.size();
        for (std::size_t i = 0; i < m_cursors.size(); ++i) {
            if (m_cursors[i].key == planned.key) {
                cursor.source = i;
                m_bSharedKeys = true;
                break;
            }
        }
        m_cursors.push_back(std::move(cursor));
    }
    m_aligned.assign(m_cursors.size(), 0);
    m_listBytes.resize(m_cursors.size());
    for (const TermCursor& cursor : m_cursors)
        m_bases.push_back(plan.termPositions - cursor.termPosition - 1);
    m_bGapPair = plan.segments.size() == 2 && m_cursors.size() == 2;
    m_bInBlockKind = method != ScanMethod::StepByStep && (plan.segments.size() == 1 || m_bGapPair);
    m_bOneKeyPair = m_bInBlockKind && m_cursors.size() == 2 && m_cursors[1].source == 0 &&
                    (m_bGapPair || m_bases[0] - m_bases[1] <= one_key_pair::kMaxPhraseDistance);
}

bool TermScan::Fault(const TermCursor& cursor, ScanFault& fault) const
{
    fault.key = cursor.key;
    fault.offset = cursor.posting.Stream().FaultOffset();
    fault.fault = cursor.posting.Stream().Fault();
    return false;
}

bool TermScan::Run(std::vector<std::uint32_t>& pages, std::vector<std::uint32_t>& counts, ScanFault& fault)
{
    if (m_cursors.size() == 1 && m_method != ScanMethod::StepByStep)
        return RunOneCursor(pages, counts, fault);
    if (m_pStart != nullptr && !m_pStart->marks.empty()) {
        // A later chunk: every cursor where the walk left it.
        for (std::size_t i = 0; i < m_cursors.size(); ++i)
            if (!m_cursors[i].posting.Restore(m_pStart->marks[i]))
                return Fault(m_cursors[i], fault);
    } else if (TermCursor* failed = ReadFirstHeaders()) {
        return Fault(*failed, fault);
    }
    if (m_bOneKeyPair)
        return RunOneKeyPair(pages, counts, fault);
    for (;;) {
        // Align the cursors on the largest page among them.
        std::uint32_t target = m_cursors[0].posting.Page();
        bool same = true;
        for (std::size_t i = 1; i < m_cursors.size(); ++i) {
            const std::uint32_t page = m_cursors[i].posting.Page();
            if (page != target) {
                same = false;
                target = std::max(target, page);
            }
        }
        if (!MayScan(target))
            return true;
        if (same) {
            MakeRoomForPages(pages, counts, target, m_nLastPage);
            if (SearchPage(target, pages, counts) == PageEnd::Damaged)
                for (const TermCursor& cursor : m_cursors)
                    if (cursor.posting.Stream().Failed())
                        return Fault(cursor, fault);
            if (target == UINT32_MAX)
                return true; // no page can follow
            target += 1;
        }
        for (TermCursor& cursor : m_cursors) {
            const Advance advance = AdvanceTo(cursor, target);
            if (advance == Advance::Finished)
                return true;
            if (advance == Advance::Damaged)
                return Fault(cursor, fault);
        }
    }
}

// A term of one character (with or without "?" around it): every record of
// its stream is a page found, and its count is the number of positions, so
// the stream is read record after record with nothing to align. Finds what
// the aligning loop of Run finds, and fails where it fails.
bool TermScan::RunOneCursor(std::vector<std::uint32_t>& pages, std::vector<std::uint32_t>& counts,
                            ScanFault& fault)
{
    TermCursor& cursor = m_cursors[0];
    PostingCursor& posting = cursor.posting;
    if (!posting.ReadPageHeader())
        return Fault(cursor, fault);
    for (;;) {
        const std::uint32_t page = posting.Page();
        std::uint32_t first = 0;
        if (!posting.ReadPosition(first))
            return Fault(cursor, fault);
        const std::uint32_t more = posting.CountPositions();
        if (posting.Stream().Failed())
            return Fault(cursor, fault);
        MakeRoomForPages(pages, counts, page, cursor.lastPage);
        pages.push_back(page);
        counts.push_back(1 + more);
        if (page == cursor.lastPage || page == UINT32_MAX)
            return true;
        if (!posting.ReadPageHeader())
            return Fault(cursor, fault);
    }
}

// Reads every cursor's first page header (marking record 0 in its skip
// table); the cursor that meets damage, or nullptr.
TermCursor* TermScan::ReadFirstHeaders()
{
    for (TermCursor& cursor : m_cursors) {
        if (!cursor.posting.ReadPageHeader())
            return &cursor;
        if (cursor.skips != nullptr && m_bExtendSkips)
            cursor.skips->Extend(0, cursor.posting.Mark());
    }
    return nullptr;
}

// Two cursors on one key stand on the same record of the same stream after
// the same reads, so the first cursor walks for both, as the aligning loop
// of Run would move each: a page's sound list (one_key_pair.h) is counted
// once; any other list is searched by the page search with the second
// cursor set where the first stands. Finds what Run finds, and fails where
// it fails (the first cursor meets any damage first).
bool TermScan::RunOneKeyPair(std::vector<std::uint32_t>& pages, std::vector<std::uint32_t>& counts,
                             ScanFault& fault)
{
    TermCursor& lead = m_cursors[0];
    for (;;) {
        const std::uint32_t page = lead.posting.Page();
        if (!MayScan(page))
            return true;
        MakeRoomForPages(pages, counts, page, m_nLastPage);
        std::span<const std::uint8_t> list;
        std::uint32_t places = 0;
        if (lead.posting.ListBytesInBlock(list) && CountOnOneList(list, places)) {
            if (places > 0) {
                pages.push_back(page);
                counts.push_back(places);
            }
        } else {
            m_cursors[1].posting = lead.posting;
            if (SearchPage(page, pages, counts) == PageEnd::Damaged)
                for (const TermCursor& cursor : m_cursors)
                    if (cursor.posting.Stream().Failed())
                        return Fault(cursor, fault);
        }
        if (page == UINT32_MAX)
            return true; // no page can follow
        const Advance advance = AdvanceTo(lead, page + 1);
        if (advance == Advance::Finished)
            return true;
        if (advance == Advance::Damaged)
            return Fault(lead, fault);
    }
}

// The places on a page of a pair on one key from its list; false when the
// list is not sound (the page search then reads it).
bool TermScan::CountOnOneList(std::span<const std::uint8_t> list, std::uint32_t& places)
{
    std::uint32_t count = 0;
    if (!one_key_pair::DecodeSound(list.data(), list.data() + list.size(), m_bases[0], m_oneListSums, count))
        return false;
    const std::span<const std::uint32_t> sums(m_oneListSums.data(), count);
    const std::uint32_t distance = m_bases[0] - m_bases[1];
    places = m_bGapPair ? one_key_pair::CountGapPair(sums, distance)
                        : one_key_pair::CountPhrase(sums, distance);
    return true;
}

bool TermScan::WalkChunks(ScanChunks& chunks, std::size_t lead, std::uint64_t chunkBytes)
{
    if (ReadFirstHeaders() != nullptr)
        return false;
    TermCursor& leader = m_cursors[lead];
    for (;;) {
        std::uint64_t walked = 0;
        for (std::uint32_t records = 1; walked < chunkBytes; ++records) {
            if (leader.posting.Page() == leader.lastPage)
                return true; // the stream ends: the last chunk runs to its end
            if (records % 256 == 0 && chunks.Stopped())
                return true; // a searching thread has overtaken the walk and reached the end
            walked += leader.posting.Remaining() + 3; // a header takes three bytes or so
            if (!leader.posting.NextRecord())
                return false;
            ++leader.record;
            if (leader.skips != nullptr && m_bExtendSkips && leader.record % kSkipStride == 0)
                leader.skips->Extend(leader.record, leader.posting.Mark());
        }
        ChunkStart start;
        start.page = leader.posting.Page();
        for (TermCursor& cursor : m_cursors) {
            if (cursor.key == leader.key) {
                cursor.posting = leader.posting; // a cursor of the leader's key stands where it does
                start.marks.push_back(cursor.posting.Mark());
                continue;
            }
            const Advance advance = AdvanceTo(cursor, start.page);
            if (advance == Advance::Finished)
                return true;
            if (advance == Advance::Damaged)
                return false;
            start.marks.push_back(cursor.posting.Mark());
        }
        if (chunks.Stopped())
            return true;
        chunks.Offer(std::move(start)); // refused among pages already given out: walk on
    }
}

// Moves cursor on to the first record at or after target; Finished when it
// meets the key's last page before that.
TermScan::Advance TermScan::AdvanceTo(TermCursor& cursor, std::uint32_t target)
{
    PostingCursor& posting = cursor.posting;
    if (cursor.skips == nullptr) {
        while (posting.Page() < target) {
            if (posting.Page() == cursor.lastPage)
                return Advance::Finished;
            if (!posting.NextRecord())
                return Advance::Damaged;
        }
        return Advance::Reached;
    }
    std::uint32_t steps = 0;
    while (posting.Page() < target) {
        if (posting.Page() == cursor.lastPage)
            return Advance::Finished;
        if (++steps >= kLeapAfter && Leap(cursor, target))
            continue;
        if (!posting.NextRecord())
            return Advance::Damaged;
        ++cursor.record;
        if (m_bExtendSkips && cursor.record % kSkipStride == 0)
            cursor.skips->Extend(cursor.record, posting.Mark());
    }
    return Advance::Reached;
}

// A cursor that has walked a stride of records and still lags: the key's skip
// table takes it to the last marked record before target, when the searches
// so far have marked one beyond the cursor. True when it has moved.
bool TermScan::Leap(TermCursor& cursor, std::uint32_t target)
{
    if (cursor.skips->NextMarkPage(cursor.skipHint) >= target)
        return false;
    const CursorMark* mark = cursor.skips->LastBefore(target, cursor.skipHint);
    if (mark == nullptr || mark->page <= cursor.posting.Page())
        return false;
    // A mark taken from the same stream names a place inside it; should it
    // not, the stream is failed and the next step reports it.
    cursor.record = std::uint64_t{cursor.skipHint} * kSkipStride;
    return cursor.posting.Restore(*mark);
}

PageEnd TermScan::SearchPage(std::uint32_t page, std::vector<std::uint32_t>& pages,
                                       std::vector<std::uint32_t>& counts)
{
    if (m_cursors.size() == 1) {
        // One character: every position is a place (each pass finds one and
        // steps to the next), so the count is the number of positions.
        PostingCursor& posting = m_cursors[0].posting;
        std::uint32_t first = 0;
        if (!posting.ReadPosition(first))
            return PageEnd::Damaged;
        const std::uint32_t more = posting.CountPositions();
        if (posting.Stream().Failed())
            return PageEnd::Damaged;
        pages.push_back(page);
        counts.push_back(1 + more);
        return PageEnd::UsedUp;
    }
    // A phrase or a pair with "*" between reads its lists straight from
    // their blocks when they lie inside them. Otherwise a term with "*" or
    // with a key twice decodes its lists once, and a phrase over distinct
    // keys reads the streams as it goes.
    if (m_method != ScanMethod::StepByStep) {
        PageEnd end = PageEnd::UsedUp;
        if (SearchInBlock(page, pages, counts, end))
            return end;
        if (m_plan.segments.size() > 1 || m_bSharedKeys)
            return SearchDecoded(page, pages, counts);
    }
    StreamPositions positions(m_cursors);
    return SearchAllCursors(positions, page, pages, counts);
}

template <class Positions>
PageEnd TermScan::SearchAllCursors(Positions& positions, std::uint32_t page,
                                             std::vector<std::uint32_t>& pages, std::vector<std::uint32_t>& counts)
{
    const std::uint32_t termPositions = m_plan.termPositions;
    for (std::size_t i = 0; i < m_cursors.size(); ++i) {
        std::uint32_t first = 0;
        if (!positions.Read(i, first))
            return PageEnd::Damaged;
        m_aligned[i] = (termPositions - m_cursors[i].termPosition - 1) + first;
    }
    if (m_plan.segments.size() == 1)
        return SearchPhrasePage(positions, std::span<std::uint32_t>(m_aligned), page, pages, counts);
    return SearchSegmentsPage(positions, std::span<const TermSegment>(m_plan.segments),
                              std::span<std::uint32_t>(m_aligned), m_bGap, page, pages, counts);
}

// A phrase, or a pair of characters with "*" between, whose lists all lie
// inside their blocks (false for other terms and when a list does not: the
// caller then searches otherwise). The search reads the bytes as the stream
// reading would, each cursor its own copy of the list; a list it finds
// damaged is read from the stream at that number, which fails there as the
// stream reading would. Lists the search has left unread are skipped by the
// next header step.
bool TermScan::SearchInBlock(std::uint32_t page, std::vector<std::uint32_t>& pages,
                             std::vector<std::uint32_t>& counts, PageEnd& end)
{
    if (!m_bInBlockKind)
        return false;
    const std::size_t n = m_cursors.size();
    for (std::size_t i = 0; i < n; ++i) {
        std::span<const std::uint8_t> bytes;
        if (!m_cursors[i].posting.ListBytesInBlock(bytes))
            return false;
        m_listBytes[i] = {bytes.data(), bytes.data() + bytes.size()};
    }
    const InBlockResult result = m_bGapPair
                                     ? CountGapPairInBlock(m_listBytes[0], m_listBytes[1], m_bases[0], m_bases[1])
                                     : SearchPhraseInBlock(m_listBytes, m_bases, m_aligned);
    if (result.damaged) {
        PostingCursor& damaged = m_cursors[result.failed].posting;
        std::span<const std::uint8_t> bytes;
        damaged.ListBytesInBlock(bytes);
        damaged.SkipListBytesInBlock(static_cast<std::uint32_t>(m_listBytes[result.failed].at - bytes.data()));
        std::uint32_t value = 0;
        damaged.ReadPosition(value);
        end = PageEnd::Damaged;
        return true;
    }
    if (result.places > 0) {
        pages.push_back(page);
        counts.push_back(result.places);
    }
    end = PageEnd::UsedUp;
    return true;
}

// Decodes every cursor's list of the page, then searches over the lists. A
// damaged list is read again from the stream up to its damage, so that the
// stream fails where the step-by-step reading would have failed.
PageEnd TermScan::SearchDecoded(std::uint32_t page, std::vector<std::uint32_t>& pages,
                                          std::vector<std::uint32_t>& counts)
{
    bool damaged = false;
    for (std::size_t i = 0; i < m_cursors.size(); ++i) {
        TermCursor& cursor = m_cursors[i];
        if (cursor.source == i) {
            cursor.posting.DecodePositionSums(cursor.numbers, cursor.numberCount, cursor.damagedAfter);
        } else {
            // The same bytes as its source's list: it moves past them when
            // they read cleanly and stays before them when they do not.
            const TermCursor& source = m_cursors[cursor.source];
            cursor.numberCount = source.numberCount;
            cursor.damagedAfter = source.damagedAfter;
            if (!cursor.damagedAfter)
                cursor.posting.SkipPositions();
        }
        cursor.nextNumber = 0;
        damaged = damaged || cursor.damagedAfter;
    }
    const std::size_t segments = m_plan.segments.size();
    if (!damaged && (segments == 1 || (segments == 2 && m_cursors.size() == 2)))
        return CountDecodedPlaces(page, pages, counts);
    DecodedPositions positions(m_cursors);
    const PageEnd end = SearchAllCursors(positions, page, pages, counts);
    if (end == PageEnd::Damaged) {
        PostingCursor& damaged = m_cursors[positions.Failed()].posting;
        std::uint32_t value = 0;
        while (damaged.ReadPosition(value)) {
        }
    }
    return end;
}

// Over sound lists, the two commonest kinds of term are counted straight
// from the aligned lists (page_lists.h): terms without "*", and a pair of
// characters with "*" between them.
PageEnd TermScan::CountDecodedPlaces(std::uint32_t page, std::vector<std::uint32_t>& pages,
                                     std::vector<std::uint32_t>& counts)
{
    m_lists.clear();
    for (const TermCursor& cursor : m_cursors) {
        const TermCursor& source = m_cursors[cursor.source];
        m_lists.emplace_back(std::span<const std::uint32_t>(source.numbers.data(), source.numberCount),
                             m_plan.termPositions - cursor.termPosition - 1);
    }
    const std::uint32_t places = m_plan.segments.size() == 1 ? CountCommonPositions(m_lists, m_common)
                                                             : CountGapPairPlaces(m_lists[0], m_lists[1]);
    if (places > 0) {
        pages.push_back(page);
        counts.push_back(places);
    }
    return PageEnd::UsedUp;
}

std::uint64_t StreamBlocks(const PostingTables& tables, std::uint32_t key, std::uint64_t most)
{
    // A stream has at most as many blocks as the data: the count ends on a
    // damaged chain that loops, and where it leaves the data or the links.
    const std::uint64_t dataBlocks = (tables.data.size() + kPostingBlockSize - 1) / kPostingBlockSize;
    most = std::min(most, dataBlocks);
    std::int64_t block = tables.firstBlocks[key];
    std::uint64_t blocks = 0;
    while (blocks < most && block >= 0 && static_cast<std::uint64_t>(block) < dataBlocks &&
           static_cast<std::uint64_t>(block) < tables.links.size()) {
        ++blocks;
        block = tables.links[static_cast<std::size_t>(block)];
    }
    return blocks;
}

bool ScanTerm(const TermPlan& plan, const PostingTables& tables, std::vector<std::uint32_t>& pages,
              std::vector<std::uint32_t>& counts, ScanFault& fault, ScanMethod method)
{
    if (plan.cursors.empty() || plan.segments.empty())
        return true;
    if (ShareScan(plan, tables, method))
        return ScanShared(plan, tables, pages, counts, fault);
    TermScan scan(plan, tables, method);
    return scan.Run(pages, counts, fault);
}

} // namespace vesk
