#include "engine/shared_scan.h"

#include "engine/helper_processor.h"
#include "engine/term_scan.h"

#include <algorithm>
#include <exception>
#include <thread>

namespace vesk {
namespace {

// A term's scan can be shared out in chunks of pages when each page's search
// depends on that page alone: a phrase (one segment) or a pair with "*"
// between. Other terms with "*" carry the gap flag from page to page.
bool CanShare(const TermPlan& plan)
{
    return plan.cursors.size() >= 2 &&
           (plan.segments.size() == 1 || (plan.segments.size() == 2 && plan.cursors.size() == 2));
}

// A term is shared when every cursor's stream runs over at least
// kShareBlocks blocks (1 MiB). Sharing costs the second thread's start, a
// walk of the streams' headers and sixteen chunk starts, and the two threads
// of this machine's two cores slow each other down by a third; measured on
// the demo corpus, terms over streams of 60 to 100 blocks (春*秋, 春?秋?)
// took 1.3 to 1.5 times as long shared, while at ten times the corpus (500
// blocks and more) sharing takes a quarter to two fifths off.
constexpr std::uint64_t kShareBlocks = 256;

bool AllStreamsLarge(const TermPlan& plan, const PostingTables& tables)
{
    for (const TermCursorPlan& cursor : plan.cursors)
        if (StreamBlocks(tables, cursor.key, kShareBlocks) < kShareBlocks)
            return false;
    return true;
}

// Chunks a shared scan is cut into, by the bytes of its largest stream:
// enough that the two threads finish close together however the work is
// spread over the pages, few enough that taking a chunk costs nothing.
constexpr std::uint64_t kChunks = 16;

// The pages of one chunk in a thread's room: [begin, end) of its arrays.
struct ChunkPart {
    std::size_t index = 0;
    int thread = 0;
    std::size_t begin = 0, end = 0;
};

// Searches chunks, taken one after another, until none is left, appending
// their pages and counts to the thread's arrays; on damage the chunks are
// failed.
void SearchChunks(const TermPlan& plan, const PostingTables& tables, std::span<SkipTable* const> skips,
                  ScanChunks& chunks, int thread,
                  std::vector<std::uint32_t>& roomPages, std::vector<std::uint32_t>& roomCounts,
                  std::vector<ChunkPart>& parts)
{
    ChunkPart part;
    part.thread = thread;
    // The room's arrays are worked on here, not in place: the two threads'
    // arrays stand side by side in the room, and every page appended
    // rewrites an array's end, which would pass one cache line back and forth.
    std::vector<std::uint32_t> pages = std::move(roomPages);
    std::vector<std::uint32_t> counts = std::move(roomCounts);
    ChunkStart start;
    bool walked = false;
    while (chunks.Take(part.index, start, walked)) {
        TermScan scan(plan, tables, ScanMethod::Fast);
        scan.SearchChunk(chunks, part.index, start);
        if (walked && !skips.empty())
            scan.UseSkipTables(skips, false); // complete now: the walker has stopped adding marks
        part.begin = pages.size();
        ScanFault fault;
        if (!scan.Run(pages, counts, fault)) {
            chunks.Fail();
            break;
        }
        part.end = pages.size();
        parts.push_back(part);
        chunks.Searched(part.index);
    }
    roomPages = std::move(pages);
    roomCounts = std::move(counts);
}

} // namespace

// The scan shared by two threads in chunks (scan_chunks.h). This thread
// takes the first chunk, from the streams' start; a second thread walks its
// own cursors ahead, extending the index's skip tables (nobody else touches
// them meanwhile), offering chunk starts, and then searches chunks too.
// Chunks taken after the walk leap through the skip tables without adding
// to them. Any damage, met by either thread, makes the term scan again on
// one thread, which meets it where that scan does.
bool ScanShared(const TermPlan& plan, const PostingTables& tables, std::vector<std::uint32_t>& pages,
                std::vector<std::uint32_t>& counts, ScanFault& fault)
{
    std::size_t lead = 0;
    std::uint64_t leadBlocks = 0;
    for (std::size_t i = 0; i < plan.cursors.size(); ++i) {
        const std::uint64_t blocks = StreamBlocks(tables, plan.cursors[i].key);
        if (blocks > leadBlocks) {
            lead = i;
            leadBlocks = blocks;
        }
    }
    PostingTables ownTables = tables;
    ownTables.skipTables = nullptr;
    SharedScanRoom localRoom;
    SharedScanRoom& room = tables.sharedRoom != nullptr ? *tables.sharedRoom : localRoom;
    for (int t = 0; t < 2; ++t) {
        room.pages[t].clear();
        room.counts[t].clear();
    }
    // The walker extends the index's skip tables, found here (finding may
    // add a table); the chunks searched after the walk leap through them.
    std::vector<SkipTable*> skips;
    if (tables.skipTables != nullptr)
        for (const TermCursorPlan& cursor : plan.cursors)
            skips.push_back(&tables.skipTables->Find(cursor.key));
    ScanChunks chunks;
    std::size_t firstIndex = 0;
    ChunkStart firstStart;
    bool walked = false;
    chunks.Take(firstIndex, firstStart, walked); // the first chunk, from the streams' start
    const std::size_t before = pages.size();
    std::vector<ChunkPart> mine, theirs;
    {
        std::jthread worker([&] { // joined also if this thread throws
            try {
                TermScan walker(plan, ownTables, ScanMethod::Fast);
                if (!skips.empty())
                    walker.UseSkipTables(skips, true);
                const bool walked = walker.WalkChunks(chunks, lead, leadBlocks * kPostingBlockSize / kChunks);
                chunks.WalkDone();
                if (!walked)
                    chunks.Fail();
                else
                    SearchChunks(plan, ownTables, skips, chunks, 1, room.pages[1], room.counts[1], theirs);
            } catch (const std::exception&) {
                chunks.Fail(); // scanned again below
                chunks.WalkDone();
            }
        });
        KeepOffThisProcessor(worker.native_handle());
        TermScan first(plan, ownTables, ScanMethod::Fast);
        first.SearchChunk(chunks, firstIndex, firstStart);
        if (first.Run(pages, counts, fault)) {
            chunks.Searched(firstIndex);
            SearchChunks(plan, ownTables, skips, chunks, 0, room.pages[0], room.counts[0], mine);
        } else {
            chunks.Fail();
        }
    }
    if (chunks.Failed()) {
        pages.resize(before);
        counts.resize(before);
        TermScan scan(plan, tables, ScanMethod::Fast);
        return scan.Run(pages, counts, fault);
    }
    mine.insert(mine.end(), theirs.begin(), theirs.end());
    std::ranges::sort(mine, {}, &ChunkPart::index);
    for (const ChunkPart& part : mine) {
        const auto begin = static_cast<std::ptrdiff_t>(part.begin), end = static_cast<std::ptrdiff_t>(part.end);
        pages.insert(pages.end(), room.pages[part.thread].begin() + begin, room.pages[part.thread].begin() + end);
        counts.insert(counts.end(), room.counts[part.thread].begin() + begin, room.counts[part.thread].begin() + end);
    }
    return true;
}

bool ShareScan(const TermPlan& plan, const PostingTables& tables, ScanMethod method)
{
    return method != ScanMethod::StepByStep && CanShare(plan) &&
           (method == ScanMethod::FastInTwo || (AllStreamsLarge(plan, tables) && AnotherProcessorAvailable()));
}

} // namespace vesk
