// vesk-import: plain-text, TEI and Kanripo texts into a source corpus, and
// with --build into a data folder (docs/importing.md). Exit status: 0
// success; 1 the import failed (bad input, a limit, an unwritable output, or
// stopped by a signal; one line on standard error says what and where);
// 2 usage errors.
//
// The work runs in a child process while this one waits: a signal (the
// reader's cancel button sends SIGTERM) ends the child at once, and the
// temporary folders are removed before the program ends, so an import either
// puts complete folders in place or leaves nothing.
#include "builder/source_build.h"
#include "datafolder/folder_generation.h"
#include "datafolder/import_mark.h"
#include "fileio/staged_folder.h"
#include "shelf/shelf.h"
#include "shelf/shelf_edit.h"
#include "import/earlier_import.h"
#include "import/import_options.h"
#include "import/input_tree.h"

#include <algorithm>
#include <chrono>
#include <tuple>
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace vesk::import;
using vesk::fileio::StagedFolder;

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The output folders are written as ".NAME.import-XXXXXX" beside their names.
constexpr const char* kStagingTag = "import";
constexpr const char* kNotEmptyHint = "--force replaces an earlier import";
constexpr const char* kOtherWriters = "another import or build";

// Temporary folders and the final names they stand for: messages name the
// output, never a temporary folder that is gone by the time they are read.
std::vector<std::pair<std::string, std::string>> g_shownNames;

std::string Shown(std::string line)
{
    for (const auto& [temp, target] : g_shownNames) {
        for (std::size_t at = 0; !temp.empty() && (at = line.find(temp, at)) != std::string::npos;
             at += target.size())
            line.replace(at, temp.size(), target);
    }
    return line;
}

void Say(const std::string& line)
{
    std::fprintf(stderr, "vesk-import: %s\n", Shown(line).c_str());
}

// Whether inner is outer or lies inside it (both resolved as far as they exist).
bool Contains(const fs::path& outer, const fs::path& inner)
{
    std::error_code ec;
    const fs::path a = fs::weakly_canonical(fs::absolute(outer, ec), ec);
    const fs::path b = fs::weakly_canonical(fs::absolute(inner, ec), ec);
    fs::path ea, eb;  // without an empty last part ("out/")
    for (const fs::path& part : a)
        if (!part.empty())
            ea /= part;
    for (const fs::path& part : b)
        if (!part.empty())
            eb /= part;
    const auto [aEnd, bAt] = std::mismatch(ea.begin(), ea.end(), eb.begin(), eb.end());
    return aEnd == ea.end();
}

// The inputs as the outputs must not overlap them: an output inside an
// input would be read back as input by the next run, an input inside an
// output replaced by it. Empty when they are apart.
std::string OverlapProblem(const CommandLine& line)
{
    std::vector<fs::path> outputs = {line.sourceOut};
    if (line.dataOut)
        outputs.push_back(*line.dataOut);
    for (const fs::path& input : line.import.inputs) {
        for (const fs::path& output : outputs) {
            if (Contains(input, output))
                return output.string() + " lies inside the input " + input.string() +
                       "; write the import outside what it reads";
            if (Contains(output, input))
                return "the input " + input.string() + " lies inside the output " + output.string() +
                       "; write the import outside what it reads";
        }
    }
    return {};
}

// The marks that make both folders recognisable as this import's work
// (datafolder/import_mark.h): one id, the data folder's with the
// generation its files were built as.
bool WriteImportMarks(const StagedFolder& source, const StagedFolder* data, std::string& error)
{
    vesk::ImportMark mark;
    mark.id = vesk::NewGenerationId();
    std::error_code ec;
    mark.source = fs::weakly_canonical(source.target(), ec);
    if (data)
        mark.data = fs::weakly_canonical(data->target(), ec);
    mark.part = "source";
    if (!vesk::WriteImportMark(source.temp(), mark, error))
        return false;
    if (!data)
        return true;
    mark.part = "data";
    // A shelf has no generation of its own: each member has its marker.
    if (vesk::IsShelfFolder(data->temp()))
        return vesk::WriteImportMark(data->temp(), mark, error);
    std::string markerBytes;
    vesk::FolderGeneration generation;
    if (!vesk::ReadGenerationMarker(data->temp(), markerBytes, error) ||
        !vesk::ParseGeneration(markerBytes, generation, error))
        return false;
    mark.part = "data";
    mark.generation = generation.id;
    return vesk::WriteImportMark(data->temp(), mark, error);
}

// The builder's stages as one figure in thousandths: pages 0..700, the
// three index files 700..1000.
int BuildPermille(const std::string& stage, double fraction)
{
    if (stage == "pages")
        return static_cast<int>(fraction * 700);
    if (stage == "index")
        return 700 + static_cast<int>(fraction * 300);
    return 1000;
}

// The child's work; returns the exit status.
// Builds the data folder dataDir from the source corpus sourceDir (a
// folder of source's temporary folder): listed first, its pages read back
// one at a time while the data folder is written (as vesk-build does), so
// the import's memory does not grow with the corpus either. built gathers
// the figures of every folder built.
bool BuildData(const CommandLine& line, const fs::path& sourceDir, const fs::path& dataDir, const StagedFolder& source,
               bool callerHoldsLock, vesk::build::BuildReport& total)
{
    std::string error;
    vesk::build::SourceBuild build;
    if (!build.List(sourceDir, {}, error)) {
        Say(error);
        return false;
    }
    int last = -1;
    vesk::build::ProgressFn progress;
    if (line.progress)
        progress = [&last](const std::string& stage, double fraction) {
            const int permille = BuildPermille(stage, fraction);
            if (permille == last)
                return;
            last = permille;
            std::fprintf(stderr, "progress build %d 1000\n", permille);
            std::fflush(stderr);
        };
    vesk::build::BuildReport built;
    // The staged folder's lock, taken in Prepare, came with the fork: this
    // process is its one writer already. A member of a shelf inside it is
    // locked by the builder itself.
    vesk::build::WriteOptions options;
    options.callerHoldsLock = callerHoldsLock;
    const bool ok = build.Write(dataDir, options, built, error, progress);
    // A warning names a page of the source corpus by where it will be, not
    // by the temporary folder that goes away.
    const std::string temp = source.temp().string(), target = source.target().string();
    for (const std::string& warning : built.warnings)
        Say("warning: " + (warning.starts_with(temp) ? target + warning.substr(temp.size()) : warning));
    if (!ok) {
        Say(error);
        return false;
    }
    total.pages += built.pages;
    total.wholeChars += built.wholeChars;
    total.mainChars += built.mainChars;
    total.annotationChars += built.annotationChars;
    return true;
}

int Work(const CommandLine& line, const StagedFolder& source, const StagedFolder* data)
{
    const auto started = std::chrono::steady_clock::now();
    ImportHooks hooks;
    hooks.problem = [&line](const Problem& problem) {
        Say((problem.severity == Severity::Warning ? "warning: " : "") + Describe(problem));
        if (line.progress)
            std::fprintf(stderr, "%s\n", Shown(MachineLine(problem)).c_str());
    };
    if (line.progress)
        hooks.progress = [](std::size_t done, std::size_t total) {
            std::fprintf(stderr, "progress read %zu %zu\n", done, total);
            std::fflush(stderr);
        };
    ImportReport report;
    std::string error;
    if (!RunImport(line.import, source.temp(), hooks, report, error)) {
        Say(error);
        return kExitFailed;
    }
    Say("read " + std::to_string(report.files) + " file(s): " + std::to_string(report.volumes) +
        " volume(s), " + std::to_string(report.pages) + " page(s)");
    if (!data)
        return 0;

    vesk::build::BuildReport built;
    if (!report.members.empty()) {
        Say("the contents need " + std::to_string(report.members.size()) +
            " data folders: building a shelf of them (" + std::to_string(report.members.size()) + " members)");
        for (std::size_t m = 0; m < report.members.size(); ++m) {
            const std::string& name = report.members[m];
            std::error_code ec;
            if (!fs::create_directory(data->temp() / name, ec) || ec) {
                Say((data->temp() / name).string() + ": cannot create the folder: " + ec.message());
                return kExitFailed;
            }
            if (!BuildData(line, source.temp() / name, data->temp() / name, source, false, built))
                return kExitFailed;
        }
        if (!vesk::WriteShelf(data->temp(), report.members, error, true)) {
            Say(error);
            return kExitFailed;
        }
    } else if (!BuildData(line, source.temp(), data->temp(), source, true, built)) {
        return kExitFailed;
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - started;
    char summary[256];
    std::snprintf(summary, sizeof summary, "built %u page(s); characters: whole %llu, main %llu, annotations %llu; %.1f s",
                  built.pages, static_cast<unsigned long long>(built.wholeChars),
                  static_cast<unsigned long long>(built.mainChars),
                  static_cast<unsigned long long>(built.annotationChars), seconds.count());
    Say(summary);
    return 0;
}

// Runs Work in a child and waits for it or for a signal. Returns the
// child's exit status, or -signal when a signal to this process ended it.
// The signals that stop an import, and SIGCHLD.
sigset_t WatchedSignals()
{
    sigset_t watched;
    sigemptyset(&watched);
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGCHLD})
        sigaddset(&watched, s);
    return watched;
}

int Supervise(const CommandLine& line, const StagedFolder& source, const StagedFolder* data,
              const sigset_t& previous)
{
    const sigset_t watched = WatchedSignals();
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child < 0) {
        Say(std::string("cannot start the work: ") + std::strerror(errno));
        return kExitFailed;
    }
    if (child == 0) {
        // The work ends with this process, however it ends.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() == 1)
            ::_exit(kExitFailed);
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        const int status = Work(line, source, data);
        std::fflush(stderr);
        ::_exit(status);  // no destructors: the parent owns the folders
    }
    while (true) {
        siginfo_t info{};
        if (::sigwaitinfo(&watched, &info) < 0)
            continue;
        int status = 0;
        if (info.si_signo == SIGCHLD) {
            const pid_t done = ::waitpid(child, &status, WNOHANG);
            if (done != child)
                continue;
            if (WIFEXITED(status))
                return WEXITSTATUS(status);
            Say("the work stopped unexpectedly (signal " + std::to_string(WTERMSIG(status)) + ")");
            return kExitFailed;
        }
        ::kill(child, SIGKILL);
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        return -info.si_signo;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // A file that reaches the size limit fails its write (EFBIG), which
    // names the file, instead of ending the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    // A stop signal waits until the work runs (Supervise answers it), so
    // that even one sent while the folders are being made removes them.
    const sigset_t watched = WatchedSignals();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &watched, &previous);
    const std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine line;
    std::string problem;
    if (!ParseCommandLine(args, line, problem)) {
        Say(problem);
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    if (line.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    for (const fs::path& input : line.import.inputs) {
        std::error_code ec;
        if (!fs::exists(input, ec)) {
            Say(input.string() + ": no such file or folder");
            return kExitUsage;
        }
        if (const std::string kind = SpecialKind(input); !kind.empty()) {
            Say(input.string() + " is " + kind + ", not a file or folder");
            return kExitUsage;
        }
    }
    if (const std::string overlap = OverlapProblem(line); !overlap.empty()) {
        Say(overlap);
        return kExitUsage;
    }
    if (line.import.format == Format::Tei && !line.import.encoding.empty())
        Say("warning: --encoding is not used for TEI: an XML file names its own encoding");
    if (line.dataOut && fs::weakly_canonical(*line.dataOut) == fs::weakly_canonical(line.sourceOut)) {
        Say("OUT_SOURCE_DIR and the --build folder must differ");
        return kExitUsage;
    }

    StagedFolder source(kStagingTag, kNotEmptyHint, kOtherWriters), data(kStagingTag, kNotEmptyHint, kOtherWriters);
    for (auto [folder, target, part] : {std::tuple(&source, &line.sourceOut, "source"),
                                        std::tuple(&data, line.dataOut ? &*line.dataOut : nullptr, "data")}) {
        if (!target)
            continue;
        const char* const side = part; // clang 14 cannot capture a structured binding
        const auto outcome = folder->Prepare(*target, line.force, [side](const fs::path& dir, std::string& why) {
            return HoldsOnlyAnImport(dir, side, why);
        }, problem);
        if (outcome != StagedFolder::Outcome::ready) {
            source.Abandon();
            data.Abandon();
            Say(problem);
            return outcome == StagedFolder::Outcome::refused ? kExitUsage : kExitFailed;
        }
        g_shownNames.emplace_back(folder->temp().string(), folder->target().string());
    }
    const int status = Supervise(line, source, line.dataOut ? &data : nullptr, previous);
    if (status < 0) {
        // Everything this import made goes before it says so.
        data.Abandon();
        source.Abandon();
        Say("stopped by signal " + std::to_string(-status) + "; nothing was written");
        return kExitFailed;
    }
    if (status != 0)
        return status;  // the folders go with their destructors
    if (!WriteImportMarks(source, line.dataOut ? &data : nullptr, problem) || !source.Commit(problem) ||
        (line.dataOut && !data.Commit(problem))) {
        Say(problem);
        return kExitFailed;
    }
    Say("wrote " + source.target().string() + (line.dataOut ? " and " + data.target().string() : std::string()));
    return 0;
}
