// A shelf of many members measured query by query: the whole-shelf search
// in process and as a vesk-tool process, median and 95th percentile of wall
// time with CPU time beside it (the machine is shared; CPU time is the
// steadier figure), and one member searched alone beside SQLite FTS5's
// whole-text trigram table of that member's pages.
//
//   shelf_compare_bench --shelf DIR --tool VESK_TOOL --work DIR
//                       [--queries FILE] [--anchor-member K] [--no-anchor]
//                       [--reuse] [--runs N] [--tool-runs N] [--peer-runs N]
//
// The queries: compare_bench's set (its characters picked on the anchor
// member) and those of FILE (bench/shelf-queries.txt). Nothing of a query's
// searches is kept for the next: each timed run starts a new search from the
// opened shelf (in process) or a new process; one untimed run first leaves
// the page cache warm. The FTS5 table is built in WORK (kept with --reuse
// while the member is unchanged). Exit 0 when every answer agrees (the
// process lists what the in-process search listed, FTS5 finds the member's
// pages), 1 otherwise, 2 on bad usage or missing input.
#include "compare/measure.h"
#include "compare/process.h"
#include "compare/query_set.h"
#include "shelf_compare/member_anchor.h"
#include "shelf_compare/query_file.h"
#include "shelf_compare/shelf_searcher.h"

#include "engine/index.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace vesk;
using namespace vesk::bench;
namespace fs = std::filesystem;

struct Options {
    fs::path shelf, tool, work, queries;
    std::size_t anchorMember = 1;
    bool anchor = true, reuse = false;
    int runs = 21, toolRuns = 21, peerRuns = 3;
};

struct Row {
    Query query;
    std::size_t records = 0;
    std::int64_t places = 0;
    Spread shelf, shelfCpu, tool, toolCpu;
    AnchorFigures anchor;
    std::string check;
    bool ok = true;
};

Spread SpreadOf(const std::vector<double>& values)
{
    return {Median(values), Percentile(values, 0.95)};
}

std::string Show(const Spread& s)
{
    if (s.median < 0)
        return "-";
    char text[48];
    std::snprintf(text, sizeof text, "%.2f/%.2f", s.median, s.p95);
    return text;
}

Row Measure(const Options& o, const ShelfSearcher& shelf, MemberAnchor* anchor, const Query& q)
{
    Row row;
    row.query = q;
    const ShelfAnswer first = shelf.Run(q); // untimed: the page cache warm
    if (!first.ok) {
        row.ok = false;
        row.check = "shelf search failed: " + first.problem;
        return row;
    }
    row.records = first.records;
    row.places = first.places;
    std::vector<double> wall, cpu;
    for (int r = 0; r < o.runs; ++r) {
        const double w = NowMs(), c = ProcessCpuMs();
        const ShelfAnswer answer = shelf.Run(q);
        cpu.push_back(ProcessCpuMs() - c);
        wall.push_back(NowMs() - w);
        if (answer.records != row.records)
            row.check = "shelf answers differ between runs";
    }
    row.shelf = SpreadOf(wall);
    row.shelfCpu = SpreadOf(cpu);

    const std::vector<std::string> argv = ToolSearchArgv(o.tool, o.shelf, q, false);
    wall.clear();
    cpu.clear();
    ProcessRun run;
    for (int r = -1; r < o.toolRuns; ++r) { // run -1 untimed
        run = RunProcess(argv);
        if (r >= 0) {
            wall.push_back(run.wallMs);
            cpu.push_back(run.cpuMs);
        }
    }
    row.tool = SpreadOf(wall);
    row.toolCpu = SpreadOf(cpu);
    // One line a record and the summary line.
    const auto lines = static_cast<std::size_t>(std::count(run.output.begin(), run.output.end(), '\n'));
    if (run.status != 0 || lines != row.records + 1)
        row.check = "vesk-tool lists " + std::to_string(lines > 0 ? lines - 1 : 0) + " records";

    if (anchor != nullptr && q.type == kIndexWhole)
        row.anchor = anchor->Measure(q, o.runs, o.peerRuns);
    row.ok = row.check.empty() && row.anchor.ok;
    if (row.check.empty())
        row.check = row.anchor.check.empty() ? "ok" : row.anchor.check;
    return row;
}

void PrintHeader()
{
    std::printf("%s%s%-5s %-3s %-3s %8s %9s %15s %15s %15s %15s %15s %15s %8s  %s\n", Pad("class", 16).c_str(),
                Pad("query", 20).c_str(), "layer", "op", "var", "records", "places", "shelf ms", "shelf cpu",
                "tool ms", "tool cpu", "member ms", "fts5 ms", "fts5/ms", "check");
    std::printf("%s(median/p95 in ms; shelf and tool: the whole shelf; member and fts5: one member alone)\n",
                std::string(16 + 20, ' ').c_str());
}

void PrintRow(const Row& r)
{
    char ratio[32] = "-";
    if (r.anchor.fts5.median >= 0 && r.anchor.vesk.median > 0)
        std::snprintf(ratio, sizeof ratio, "%.0fx", r.anchor.fts5.median / r.anchor.vesk.median);
    std::printf("%s%s%-5s %-3s %-3s %8zu %9lld %15s %15s %15s %15s %15s %15s %8s  %s\n", Pad(r.query.group, 16).c_str(),
                Pad(r.query.keyword, 20).c_str(), LayerName(r.query.type), r.query.useOr ? "or" : "and",
                r.query.useVariants ? "on" : "off", r.records, static_cast<long long>(r.places), Show(r.shelf).c_str(),
                Show(r.shelfCpu).c_str(), Show(r.tool).c_str(), Show(r.toolCpu).c_str(), Show(r.anchor.vesk).c_str(),
                Show(r.anchor.fts5).c_str(), ratio, r.check.c_str());
}

bool IsPhrase(const Query& q)
{
    return q.group == "3 chars" || q.group == "4-8 chars" || q.group == "canon 4-8 chars";
}

void PrintSummary(const std::vector<Row>& rows)
{
    struct Worst {
        int n = 0;
        double shelfP95 = 0, shelfCpuP95 = 0, toolP95 = 0, toolCpuP95 = 0;
    };
    std::vector<std::pair<std::string, Worst>> classes;
    for (const Row& r : rows) {
        auto it = std::find_if(classes.begin(), classes.end(), [&](const auto& c) { return c.first == r.query.group; });
        if (it == classes.end())
            it = classes.insert(classes.end(), {r.query.group, Worst{}});
        Worst& w = it->second;
        ++w.n;
        w.shelfP95 = std::max(w.shelfP95, r.shelf.p95);
        w.shelfCpuP95 = std::max(w.shelfCpuP95, r.shelfCpu.p95);
        w.toolP95 = std::max(w.toolP95, r.tool.p95);
        w.toolCpuP95 = std::max(w.toolCpuP95, r.toolCpu.p95);
    }
    std::printf("\nper class, the largest p95 of its queries (ms):\n%s%3s %10s %10s %10s %10s\n", Pad("class", 16).c_str(),
                "n", "shelf", "shelf cpu", "tool", "tool cpu");
    for (const auto& [group, w] : classes)
        std::printf("%s%3d %10.2f %10.2f %10.2f %10.2f\n", Pad(group, 16).c_str(), w.n, w.shelfP95, w.shelfCpuP95,
                    w.toolP95, w.toolCpuP95);

    int inProcess = 0, asProcess = 0, inProcessCpu = 0, asProcessCpu = 0, phrases = 0, phrasesAhead = 0;
    std::string slowIn, slowTool, behind;
    for (const Row& r : rows) {
        const std::string name = "  " + r.query.keyword + " (" + LayerName(r.query.type) + ")";
        inProcessCpu += r.shelfCpu.p95 < 50 ? 1 : 0;
        asProcessCpu += r.toolCpu.p95 < 100 ? 1 : 0;
        if (r.shelf.p95 < 50)
            ++inProcess;
        else
            slowIn += name;
        if (r.tool.p95 < 100)
            ++asProcess;
        else
            slowTool += name;
        if (IsPhrase(r.query) && r.anchor.fts5.median >= 0) {
            ++phrases;
            if (r.anchor.vesk.median < r.anchor.fts5.median)
                ++phrasesAhead;
            else
                behind += name;
        }
    }
    const auto n = static_cast<int>(rows.size());
    std::printf("\ntargets:\n");
    std::printf("  p95 under 50 ms in process:            %d of %d %s\n", inProcess, n, inProcess == n ? "met" : "NOT met");
    if (!slowIn.empty())
        std::printf("    at 50 ms or more:%s\n", slowIn.c_str());
    std::printf("  p95 under 100 ms as a vesk-tool process: %d of %d %s\n", asProcess, n, asProcess == n ? "met" : "NOT met");
    if (!slowTool.empty())
        std::printf("    at 100 ms or more:%s\n", slowTool.c_str());
    // On a machine shared with other work the wall time waits for a
    // processor; CPU time tells what the search itself took.
    std::printf("  the same in CPU time: in process %d of %d %s, as a process %d of %d %s\n", inProcessCpu, n,
                inProcessCpu == n ? "met" : "NOT met", asProcessCpu, n, asProcessCpu == n ? "met" : "NOT met");
    if (phrases > 0) {
        std::printf("  phrases ahead of FTS5 on the member:   %d of %d %s\n", phrasesAhead, phrases,
                    phrasesAhead == phrases ? "met" : "NOT met");
        if (!behind.empty())
            std::printf("    not ahead:%s\n", behind.c_str());
    }
}

int Usage()
{
    std::fprintf(stderr, "usage: shelf_compare_bench --shelf DIR --tool VESK_TOOL --work DIR [--queries FILE] "
                         "[--anchor-member K] [--no-anchor] [--reuse] [--runs N] [--tool-runs N] [--peer-runs N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--shelf" && hasValue)
            o.shelf = argv[++i];
        else if (arg == "--tool" && hasValue)
            o.tool = argv[++i];
        else if (arg == "--work" && hasValue)
            o.work = argv[++i];
        else if (arg == "--queries" && hasValue)
            o.queries = argv[++i];
        else if (arg == "--anchor-member" && hasValue)
            o.anchorMember = static_cast<std::size_t>(std::max(1, std::atoi(argv[++i])));
        else if (arg == "--no-anchor")
            o.anchor = false;
        else if (arg == "--reuse")
            o.reuse = true;
        else if (arg == "--runs" && hasValue)
            o.runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--tool-runs" && hasValue)
            o.toolRuns = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--peer-runs" && hasValue)
            o.peerRuns = std::max(1, std::atoi(argv[++i]));
        else
            return Usage();
    }
    if (o.shelf.empty() || o.tool.empty() || o.work.empty())
        return Usage();

    ShelfSearcher shelf;
    std::string problem;
    if (!shelf.Open(o.shelf, problem)) {
        std::fprintf(stderr, "shelf_compare_bench: %s\n", problem.c_str());
        return 2;
    }
    if (o.anchorMember > shelf.Opened().MemberCount()) {
        std::fprintf(stderr, "shelf_compare_bench: the shelf has %zu members\n", shelf.Opened().MemberCount());
        return 2;
    }
    const fs::path member = shelf.Opened().Member(o.anchorMember - 1).folder;
    CIndex whole;
    if (whole.Open(member, "Index", kIndexWhole) != 1) {
        std::fprintf(stderr, "shelf_compare_bench: %s: the index does not open\n", member.c_str());
        return 2;
    }
    std::vector<Query> queries = MakeQuerySet(PickCharacters(whole));
    whole.Close();
    if (!o.queries.empty() && !ReadQueryFile(o.queries, queries, problem)) {
        std::fprintf(stderr, "shelf_compare_bench: %s\n", problem.c_str());
        return 2;
    }

    double load[3] = {-1, -1, -1};
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3)
            load[0] = -1;
        std::fclose(f);
    }
    const FolderSize memberSize = SizeOf(member);
    FolderSize shelfSize;
    for (const ShelfMember& m : shelf.Opened().Members()) {
        const FolderSize s = SizeOf(m.folder);
        shelfSize.apparent += s.apparent;
        shelfSize.onDisk += s.onDisk;
    }
    std::printf("shelf: %s, %zu members, %.2f GB on disk; processors %ld, load average %.2f %.2f %.2f\n",
                o.shelf.c_str(), shelf.Opened().MemberCount(), shelfSize.onDisk / 1e9, sysconf(_SC_NPROCESSORS_ONLN),
                load[0], load[1], load[2]);
    std::printf("runs: in process %d, vesk-tool %d, FTS5 %d (each after one untimed run)\n", o.runs, o.toolRuns,
                o.peerRuns);

    MemberAnchor anchor;
    if (o.anchor) {
        double buildSeconds = -1;
        if (!anchor.Prepare(member, o.work, o.reuse, buildSeconds, problem)) {
            std::fprintf(stderr, "shelf_compare_bench: %s\n", problem.c_str());
            return 2;
        }
        std::printf("anchor: member %zu (%s, %.2f GB); FTS5 whole-text trigram table %.2f GB, %s\n", o.anchorMember,
                    member.c_str(), memberSize.onDisk / 1e9, SizeOf(anchor.Table()).onDisk / 1e9,
                    buildSeconds < 0 ? "reused" : ("built in " + std::to_string(static_cast<int>(buildSeconds)) + " s").c_str());
    }
    std::printf("\n");
    PrintHeader();
    std::vector<Row> rows;
    bool allOk = true;
    for (const Query& q : queries) {
        rows.push_back(Measure(o, shelf, o.anchor ? &anchor : nullptr, q));
        PrintRow(rows.back());
        std::fflush(stdout);
        allOk = allOk && rows.back().ok;
    }
    PrintSummary(rows);
    std::printf("\nchecks: %s\n", allOk ? "all answers agree" : "SOME ANSWERS DIFFER (see the check column)");
    return allOk ? 0 : 1;
}
