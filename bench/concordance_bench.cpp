// The concordance on a data folder: occurrences with context for a few
// keywords over every page found (page order, counted by the sink, memory
// independent of the pages), the time to the first page with rows, the
// sorted orders' memory per row, and the distribution with rates after the
// search (the characters per layer worked out once beforehand, timed apart).
//
//   concordance_bench [--data DIR] [--repeat N] [KEYWORD...]
//
// DIR defaults to the folder of the executable (the demo data after ./run);
// keywords default to 明月 and 不. Targets: 明月 under 100 ms, 不 under 1 s,
// the distribution of 不 under 50 ms. Times are CPU time of the measuring
// thread (wall time in brackets), so a machine busy with other work does not
// hide what the code costs.
#include "concordance/distribution.h"
#include "concordance/layer_sizes.h"
#include "concordance/occurrence_table.h"
#include "concordance/occurrences.h"
#include "engine/index.h"
#include "contents/contents_model.h"
#include "textstore/utf8_decode.h"

#include "executable_folder.h"

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace vesk;
// CPU time of this thread, in milliseconds.
struct Clock {
    using time_point = double;
    static double now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    }
};

double MsSince(Clock::time_point start)
{
    return Clock::now() - start;
}

double WallMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

long PeakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Run {
    double ms = 0;
    double wallMs = 0;
    double firstRowsMs = 0;
    std::size_t rows = 0;
};

Run StreamOnce(const CIndex& index, std::span<const std::uint32_t> pages, const ConcordanceQuery& query)
{
    Run run;
    const Clock::time_point start = Clock::now();
    const double wall = WallMs();
    StreamOccurrences(index, pages, query, [&](std::uint32_t, std::span<const Occurrence> rows) {
        if (run.rows == 0 && !rows.empty())
            run.firstRowsMs = MsSince(start);
        run.rows += rows.size();
        return true;
    });
    run.ms = MsSince(start);
    run.wallMs = WallMs() - wall;
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    std::string data = ExecutableFolder();
    int repeat = 3;
    std::vector<std::string> keywords;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--data" && i + 1 < argc)
            data = argv[++i];
        else if (arg == "--repeat" && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else
            keywords.push_back(arg);
    }
    if (keywords.empty())
        keywords = {"明月", "不"};

    CIndex index;
    ContentsModel contents;
    if (!index.Open(data, "Index", kIndexWhole) || !contents.LoadContents(data)) {
        std::fprintf(stderr, "concordance_bench: no data in %s\n", data.c_str());
        return 1;
    }
    Clock::time_point start = Clock::now();
    double wall = WallMs();
    LayerSizes sizes;
    sizes.Compute(index.FileList());
    std::printf("characters per layer of %zu pages: %.1f ms [%.1f] (once per run)\n", sizes.Pages(), MsSince(start),
                WallMs() - wall);

    for (const std::string& word : keywords) {
        std::u16string keyword = Utf8ToUtf16(word);
        start = Clock::now();
        index.SearchAnd(keyword, false);
        const double searchMs = MsSince(start);
        std::vector<std::uint32_t> pages = index.m_arrPages;
        std::sort(pages.begin(), pages.end());
        const ConcordanceQuery query{keyword, kTargetWhole, false, kDefaultContextChars};

        // Warm the page store's file cache, then take the best of the runs.
        StreamOnce(index, pages, query);
        Run best{1e300, 0, 0, 0};
        for (int r = 0; r < repeat; ++r) {
            const Run run = StreamOnce(index, pages, query);
            if (run.ms < best.ms)
                best = run;
        }
        const long rssPageOrder = PeakRssKb();
        // The same pages' hit pages alone, as the reader renders them: the
        // part of the time that the marks themselves take.
        double renderMs = 1e300;
        for (int r = 0; r < repeat; ++r) {
            start = Clock::now();
            std::string page;
            for (std::uint32_t id : pages)
                index.RenderHitPage(id, page, keyword, kTargetWhole, false);
            renderMs = std::min(renderMs, MsSince(start));
        }

        OccurrenceTable table;
        StreamOccurrences(index, pages, query, [&](std::uint32_t, std::span<const Occurrence> rows) {
            table.Append(rows, 0);
            return true;
        });
        start = Clock::now();
        const std::vector<std::uint32_t> right = table.Ordered(OccurrenceOrder::Right);
        const double rightMs = MsSince(start);
        start = Clock::now();
        const std::vector<std::uint32_t> left = table.Ordered(OccurrenceOrder::Left);
        const double leftMs = MsSince(start);

        double distributionMs = 1e300;
        std::size_t nodes = 0;
        for (int r = 0; r < repeat; ++r) {
            start = Clock::now();
            const PageTally found(index.m_arrPages, index.m_arrCounts);
            DistributionQuery dq;
            dq.found = &found;
            dq.sizes = &sizes;
            dq.target = kTargetWhole;
            nodes = Distribute(*contents.m_pRootNode, dq).size();
            distributionMs = std::min(distributionMs, MsSince(start));
        }

        std::printf("%s: search %.1f ms, %zu pages, %zu occurrences (context %d)\n", word.c_str(), searchMs,
                    pages.size(), best.rows, kDefaultContextChars);
        std::printf("  occurrences in page order: %.1f ms [%.1f] (first rows after %.2f ms), peak RSS %ld KiB\n",
                    best.ms, best.wallMs, best.firstRowsMs, rssPageOrder);
        std::printf("  the hit pages alone: %.1f ms\n", renderMs);
        std::printf("  kept for sorting: %.1f bytes a row (%zu-byte row, texts %.1f bytes) + 4 per order; "
                    "right sort %.1f ms, left sort %.1f ms\n",
                    table.Size() ? static_cast<double>(table.MemoryBytes()) / table.Size() : 0.0,
                    sizeof(OccurrenceRow),
                    table.Size() ? static_cast<double>(table.MemoryBytes() - table.Size() * sizeof(OccurrenceRow)) /
                                       table.Size()
                                 : 0.0,
                    rightMs, leftMs);
        std::printf("  distribution with rates: %.3f ms (%zu nodes)\n", distributionMs, nodes);
        (void)right;
        (void)left;
    }
    return 0;
}
