// A shelf searched as one against its members searched one by one, in
// process: for each keyword, the median wall-clock time of the whole-shelf
// search (members in parallel, one worker per processor, and with one
// worker) and of the members' searches run after each other, with the
// records listed as vesk-tool search lists them.
//
//   shelf_bench SHELF [--runs N] KEYWORD...
//
// Every run opens the members' indexes again, as a search of vesk-tool does;
// the searchers (and their memory) are kept from run to run, as the reader
// keeps them.
// Each column gives the wall-clock median and, after "/", the median CPU
// time of the whole process (all its threads): on a busy machine the CPU
// time is the figure to compare.
#include "query/search_pipeline.h"
#include "shelf/shelf.h"
#include "shelf/shelf_search.h"
#include "textstore/utf8_decode.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

using namespace vesk;
using Clock = std::chrono::steady_clock;

double ProcessCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Times {
    double wall = 0, cpu = 0;
};

template <typename Fn>
Times Median(int runs, Fn&& fn)
{
    std::vector<double> walls, cpus;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        const double cpu = ProcessCpuMs();
        fn();
        cpus.push_back(ProcessCpuMs() - cpu);
        walls.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    return {walls[walls.size() / 2], cpus[cpus.size() / 2]};
}

std::string Show(const Times& t)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.2f/%.2f", t.wall, t.cpu);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> keywords;
    std::string folder;
    int runs = 11;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (folder.empty())
            folder = arg;
        else
            keywords.push_back(arg);
    }
    if (folder.empty() || keywords.empty()) {
        std::fprintf(stderr, "usage: shelf_bench SHELF [--runs N] KEYWORD...\n");
        return 2;
    }
    Shelf shelf;
    std::string problem;
    if (!shelf.Open(folder, problem)) {
        std::fprintf(stderr, "shelf_bench: %s\n", problem.c_str());
        return 4;
    }
    std::printf("%zu members, %d runs; medians in ms\n", shelf.MemberCount(), runs);
    std::printf("%-12s %9s %16s %16s %16s\n", "keyword", "records", "shelf", "shelf 1 worker", "one by one");
    for (const std::string& keyword : keywords) {
        const ShelfSearchRequest request{.search = {.keyword = Utf8ToUtf16(keyword)}};
        std::size_t records = 0;
        ShelfSearch shelfSearch(shelf);
        const Times parallel = Median(runs, [&] { records = shelfSearch.Run(request).records.size(); });
        const Times serial = Median(runs, [&] { shelfSearch.Run(request, nullptr, 1); });
        std::size_t memberRecords = 0;
        std::vector<FolderSearch> members(shelf.MemberCount());
        const Times oneByOne = Median(runs, [&] {
            memberRecords = 0;
            for (std::size_t i = 0; i < shelf.MemberCount(); ++i)
                memberRecords += members[i].Run(shelf.Member(i).folder, request.search).records.size();
        });
        std::printf("%-12s %9zu %16s %16s %16s%s\n", keyword.c_str(), records, Show(parallel).c_str(),
                    Show(serial).c_str(), Show(oneByOne).c_str(),
                    records == memberRecords ? "" : "  (records differ!)");
    }
    return 0;
}
