// vesk-build [--variants FILE] [--force] [--quiet] [--allow-outside-links] [--memory MIB]
//            SOURCE_DIR OUT_DIR
// vesk-build --add-page-counts DATA_DIR
// vesk-build --shelf [build options] SOURCES_DIR SHELF_DIR
// Builds a data folder from a source corpus; the second form adds the
// page-count files to a data folder built without them; the third builds a
// shelf: one member data folder from each source corpus folder in
// SOURCES_DIR (in the byte order of their names), then its manifest. Exit status: 0 success, 1 the
// build failed (bad source input, a format limit, an unwritable output,
// another program writing OUT_DIR; one line on standard error names the file
// and the problem), 2 usage errors (bad arguments, OUT_DIR not empty without
// --force). Warnings (a page without its text cell) go to standard error as
// "vesk-build: warning: ..." and do not fail the build.
#include "builder/builder.h"
#include "builder/page_count_file.h"
#include "builder/source_build.h"
#include "builder/source_file.h"
#include "builder/spill_folder.h"
#include "common/command_line.h"
#include "fileio/folder_lock.h"
#include "shelf/shelf.h"
#include "shelf/shelf_edit.h"
#include "textstore/data_folder_lookup.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using vesk::build::BuildReport;

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

struct Arguments {
    fs::path source, out, variants;
    bool force = false, quiet = false, allowOutsideLinks = false, addPageCounts = false, shelf = false;
    std::uint64_t bufferMemory = vesk::build::WriteOptions{}.bufferBytes;
};

int Usage(const std::string& problem)
{
    std::fprintf(stderr,
                 "vesk-build: %s\n"
                 "usage: vesk-build [--variants FILE] [--force] [--quiet] [--allow-outside-links] "
                 "[--memory MIB] SOURCE_DIR OUT_DIR\n"
                 "       vesk-build --add-page-counts DATA_DIR\n"
                 "       vesk-build --shelf [--variants FILE] [--force] [--quiet] [--allow-outside-links] "
                 "[--memory MIB] SOURCES_DIR SHELF_DIR\n",
                 problem.c_str());
    return kExitUsage;
}

// A whole number of MiB for the build's buffers (a posting buffer's offsets are 32-bit).
bool ParseMebibytes(std::string_view text, std::uint64_t& bytes)
{
    unsigned mebibytes = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), mebibytes);
    if (ec != std::errc() || end != text.data() + text.size() || mebibytes < 1 || mebibytes > 4095)
        return false;
    bytes = std::uint64_t{mebibytes} << 20;
    return true;
}

bool ParseArguments(int argc, char** argv, Arguments& args, std::string& problem)
{
    static constexpr vesk::tool::OptionRule kOptions[] = {
        {"--variants", "a FILE"},
        {"--force"},
        {"--quiet"},
        {"--allow-outside-links"},
        {"--memory", "a number of MiB from 1 to 4095"},
        {"--add-page-counts"},
        {"--shelf"},
    };
    const std::vector<std::string> words(argv + 1, argv + argc);
    vesk::tool::ReadArguments read;
    if (!vesk::tool::ReadCommandLine(words, kOptions, vesk::tool::DashWords::Options, read, problem))
        return false;
    const std::vector<std::string>& positional = read.operands;
    std::string buildOption; // the first option that only a build takes
    for (const vesk::tool::GivenOption& option : read.options) {
        const std::string_view name = option.name;
        if (buildOption.empty() &&
            (name == "--force" || name == "--allow-outside-links" || name == "--memory" || name == "--variants"))
            buildOption = name;
        if (name == "--force") {
            args.force = true;
        } else if (name == "--quiet") {
            args.quiet = true;
        } else if (name == "--add-page-counts") {
            args.addPageCounts = true;
        } else if (name == "--shelf") {
            args.shelf = true;
        } else if (name == "--allow-outside-links") {
            args.allowOutsideLinks = true;
        } else if (name == "--memory") {
            if (!ParseMebibytes(option.value, args.bufferMemory)) {
                problem = "--memory needs a number of MiB from 1 to 4095";
                return false;
            }
        } else if (name == "--variants") {
            args.variants = option.value;
        }
    }
    if (args.addPageCounts) {
        if (args.shelf)
            buildOption = "--shelf";
        if (!buildOption.empty()) {
            problem = "--add-page-counts takes no " + buildOption + " (it only adds files to a built folder)";
            return false;
        }
        if (positional.size() != 1) {
            problem = "--add-page-counts expects one DATA_DIR";
            return false;
        }
        args.out = positional[0];
        return true;
    }
    if (positional.size() != 2) {
        problem = args.shelf ? "expected SOURCES_DIR and SHELF_DIR" : "expected SOURCE_DIR and OUT_DIR";
        return false;
    }
    args.source = positional[0];
    args.out = positional[1];
    return true;
}

// OUT_DIR must be a folder that is empty or missing (then it is created),
// unless --force lets the data files in it be replaced. Checked once before
// the source is read and again once the folder is locked.
bool PrepareOutput(const Arguments& args, std::string& problem)
{
    std::error_code ec;
    const fs::file_status status = fs::status(args.out, ec);
    if (!fs::exists(status))
        return true;
    if (!fs::is_directory(status)) {
        problem = vesk::build::ShownText(args.out.string()) + " exists and is not a folder";
        return false;
    }
    if (!args.force && !fs::is_empty(args.out, ec)) {
        problem = vesk::build::ShownText(args.out.string()) +
                  " is not empty (use --force to replace its data files)";
        return false;
    }
    return true;
}

std::string Mebibytes(std::uint64_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

void PrintSummary(const BuildReport& report, double seconds)
{
    std::fprintf(stderr,
                 "vesk-build: %u pages; characters: whole %llu, main %llu, annotations %llu; "
                 "data %s apparent, %s on disk; %.1f s\n",
                 report.pages, static_cast<unsigned long long>(report.wholeChars),
                 static_cast<unsigned long long>(report.mainChars),
                 static_cast<unsigned long long>(report.annotationChars),
                 Mebibytes(report.apparentBytes).c_str(), Mebibytes(report.diskBytes).c_str(),
                 seconds);
    if (report.spilledRuns > 0)
        std::fprintf(stderr, "vesk-build: %zu sorted runs of posting data spilled and merged\n",
                     report.spilledRuns);
    if (report.pairRuns > 0)
        std::fprintf(stderr, "vesk-build: %zu sorted runs of pair places spilled and merged\n",
                     report.pairRuns);
}

int Fail(const std::string& error)
{
    std::fprintf(stderr, "vesk-build: %s\n", error.c_str());
    return kExitFailed;
}

// Adds the page-count files to the data folder args.out as it stands.
int AddPageCounts(const Arguments& args)
{
    std::error_code ec;
    if (!fs::is_directory(args.out, ec))
        return Usage(vesk::build::ShownText(args.out.string()) + " is not a folder");
    std::size_t leftOut = 0;
    std::string error;
    if (!vesk::build::AddPageCountFiles(args.out, leftOut, error))
        return Fail(error);
    if (leftOut > 0)
        std::fprintf(stderr,
                     "vesk-build: warning: %zu damaged posting streams left out (vesk-tool check names them)\n",
                     leftOut);
    if (!args.quiet)
        std::fprintf(stderr, "vesk-build: page-count files added to %s\n", args.out.c_str());
    return 0;
}

// Builds the data folder args.out from the source corpus args.source.
int BuildFolder(const Arguments& args)
{
    std::string problem;
    if (!PrepareOutput(args, problem))
        return Usage(problem);
    std::error_code ec;
    if (!fs::is_directory(args.source, ec))
        return Usage(vesk::build::ShownText(args.source.string()) + " is not a folder");

    const auto started = std::chrono::steady_clock::now();
    vesk::build::SourceBuild build;
    std::string error;
    if (!build.List(args.source, {.source = {.allowOutsideLinks = args.allowOutsideLinks}, .variants = args.variants},
                    error))
        return Fail(error);
    fs::create_directories(args.out, ec);
    if (ec)
        return Fail(vesk::build::ShownText(args.out.string()) + ": cannot create the folder: " + ec.message());
    vesk::fileio::FolderLock lock;
    if (!lock.Acquire(args.out, error))
        return Fail(error);
    if (!PrepareOutput(args, problem)) // another writer may have filled it meanwhile
        return Usage(problem);

    const bool showProgress = !args.quiet && ::isatty(STDERR_FILENO);
    int lastPercent = -1;
    auto progress = [&](const std::string& stage, double fraction) {
        const int percent = static_cast<int>(fraction * 100);
        if (percent == lastPercent)
            return;
        lastPercent = percent;
        std::fprintf(stderr, "\r%-6s %3d%%", stage.c_str(), percent);
        std::fflush(stderr);
    };
    BuildReport report;
    vesk::build::RemoveSpillFoldersOnSignals();
    const bool ok = build.Write(args.out, {.callerHoldsLock = true, .bufferBytes = args.bufferMemory}, report, error,
                                showProgress ? vesk::build::ProgressFn(progress) : vesk::build::ProgressFn());
    if (showProgress)
        std::fprintf(stderr, "\r%-12s\r", "");
    for (const std::string& warning : report.warnings)
        std::fprintf(stderr, "vesk-build: warning: %s\n", warning.c_str());
    if (!ok)
        return Fail(error);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - started;
    if (!args.quiet)
        PrintSummary(report, seconds.count());
    return 0;
}

// The source corpus folders of a shelf: the folders in sources, in the byte
// order of their names, each the name of its member.
bool MemberSources(const fs::path& sources, std::vector<std::string>& names, std::string& problem)
{
    std::error_code ec;
    if (!fs::is_directory(sources, ec)) {
        problem = vesk::build::ShownText(sources.string()) + " is not a folder";
        return false;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(sources, ec))
        if (entry.is_directory(ec))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    if (ec || names.empty()) {
        problem = vesk::build::ShownText(sources.string()) + " holds no source corpus folder";
        return false;
    }
    for (const std::string& name : names) {
        if (!vesk::IsShelfMemberName(name)) {
            problem = vesk::build::ShownText((sources / name).string()) +
                      ": not a member name (one folder name without spaces)";
            return false;
        }
    }
    return true;
}

// Builds one member of the shelf args.out from each source corpus folder in
// args.source, then writes the shelf's manifest (in place of an earlier one
// with --force): until then an earlier shelf there is refused by readers,
// its members being rebuilt.
int BuildShelf(const Arguments& args)
{
    std::vector<std::string> names;
    std::string problem;
    if (!MemberSources(args.source, names, problem))
        return Usage(problem);
    std::error_code ec;
    if (fs::exists(args.out, ec)) {
        if (!fs::is_directory(args.out, ec))
            return Usage(vesk::build::ShownText(args.out.string()) + " exists and is not a folder");
        if (vesk::IsDataFolder(args.out))
            return Usage(vesk::build::ShownText(args.out.string()) + " is a data folder, not a shelf");
        if (!args.force && !fs::is_empty(args.out, ec))
            return Usage(vesk::build::ShownText(args.out.string()) +
                         " is not empty (use --force to rebuild the shelf's members)");
    }
    for (const std::string& name : names) {
        Arguments member = args;
        member.source = args.source / name;
        member.out = args.out / name;
        if (!args.quiet)
            std::fprintf(stderr, "vesk-build: member %s\n", name.c_str());
        if (const int code = BuildFolder(member))
            return code;
    }
    if (!vesk::WriteShelf(args.out, names, problem))
        return Fail(problem);
    if (!args.quiet)
        std::fprintf(stderr, "vesk-build: shelf %s of %zu members\n", args.out.c_str(), names.size());
    return 0;
}

} // namespace

int Build(int argc, char** argv)
{
    // A file-size limit then fails a write with EFBIG, which names the file
    // and exits with 1, instead of ending the build by a signal.
    std::signal(SIGXFSZ, SIG_IGN);
    Arguments args;
    std::string problem;
    if (!ParseArguments(argc, argv, args, problem))
        return Usage(problem);
    if (args.addPageCounts)
        return AddPageCounts(args);
    if (args.shelf)
        return BuildShelf(args);
    return BuildFolder(args);
}

int main(int argc, char** argv)
{
    // Every failure is answered with one line and an exit code; nothing
    // escapes as an abort.
    try {
        return Build(argc, argv);
    } catch (const std::bad_alloc&) {
        return Fail("out of memory");
    } catch (const std::exception& e) {
        return Fail(std::string("unexpected error: ") + e.what());
    }
}
