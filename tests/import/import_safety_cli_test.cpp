// vesk-import given inputs and outputs that would lead it astray: links out
// of the input tree and entries that are no files, outputs that overlap
// their inputs, inputs written with a trailing slash, two imports into one
// output, a stop signal at any phase, a data folder left beside a source of
// another import, contents beyond one data folder, and the messages and
// exit statuses of the odd cases, each as documented.
#include "support/data_folder.h"
#include "support/run_command.h"
#include "support/file_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vesk {
namespace {

using vesk::test::ReadBytes;

namespace fs = std::filesystem;
using namespace std::string_view_literals;
using test::ShellQuote;

const fs::path kFixtures = fs::path(VESK_FIXTURES_DIR) / "import";

std::string Bin(const char* name)
{
    return ShellQuote((fs::path(VESK_BIN_DIR) / name).string());
}

std::string CommandLine(const char* program, const std::vector<std::string>& args)
{
    std::string command = Bin(program);
    for (const std::string& arg : args) {
        command += ' ';
        command += ShellQuote(arg);
    }
    return command;
}

test::CommandResult Import(const std::vector<std::string>& args, const std::string& prefix = {})
{
    return test::RunCommand(prefix + CommandLine("vesk-import", args) + " 2>&1");
}

void WriteFile(const fs::path& path, std::string_view bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}


std::vector<std::string> Entries(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Links and entries that are no files in the input tree: a link is followed
// while it stays inside the input; one leading out is refused unless
// allowed; dangling links, FIFOs and links back up are passed over, each
// named in a warning.
TEST(ImportSafety, LinksStayInsideTheInputAndSkippedEntriesAreNamed)
{
    struct Case {
        std::string name;
        std::function<void(const fs::path& in, const fs::path& outside)> make;
        std::vector<std::string> options;
        int code;
        std::vector<std::string> messages;
        std::vector<std::string> volumes;  // names in contents.txt when imported
    };
    const std::vector<Case> cases = {
        {"a link to a file outside",
         [](const fs::path& in, const fs::path& outside) { fs::create_symlink(outside / "passwd.txt", in / "b.txt"); },
         {}, 1, {"b.txt: a symbolic link leading out of the input (to ", "--allow-outside-links allows it"}, {}},
        {"a link to a folder outside",
         [](const fs::path& in, const fs::path& outside) { fs::create_symlink(outside, in / "etc"); },
         {}, 1, {"etc: a symbolic link leading out of the input"}, {}},
        {"a link outside, allowed",
         [](const fs::path& in, const fs::path& outside) { fs::create_symlink(outside / "passwd.txt", in / "b.txt"); },
         {"--allow-outside-links"}, 0, {}, {"a", "b"}},
        {"a link inside the input",
         [](const fs::path& in, const fs::path&) { fs::create_symlink("a.txt", in / "c.txt"); }, {}, 0, {},
         {"a", "c"}},
        {"a dangling link and a FIFO",
         [](const fs::path& in, const fs::path&) {
             fs::create_symlink("gone.txt", in / "d.txt");
             ASSERT_EQ(::mkfifo((in / "e.txt").c_str(), 0644), 0);
         },
         {}, 0,
         {"warning: " , "d.txt: a symbolic link to nothing; skipped", "e.txt: a FIFO, not a file; skipped"}, {"a"}},
        {"a link to the folder above",
         [](const fs::path& in, const fs::path&) {
             fs::create_directories(in / "sub");
             fs::rename(in / "a.txt", in / "sub/a.txt");
             fs::create_symlink("..", in / "sub/up");
         },
         {}, 0, {"up: a symbolic link to a folder above it; not walked"}, {"a"}},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const fs::path in = dir / "in", outside = dir / "outside";
        WriteFile(in / "a.txt", "子曰學而時習之\n");
        WriteFile(outside / "passwd.txt", "root:x:0:0\n");
        c.make(in, outside);
        std::vector<std::string> args = c.options;
        for (const std::string& arg : {std::string("--from"), std::string("text"), in.string(), (dir / "src").string()})
            args.push_back(arg);
        const auto run = Import(args);
        EXPECT_EQ(run.code, c.code) << c.name << ": " << run.out;
        for (const std::string& message : c.messages)
            EXPECT_TRUE(Has(run.out, message)) << c.name << ": " << message << "\n got: " << run.out;
        if (c.code != 0) {
            EXPECT_FALSE(fs::exists(dir / "src")) << c.name;
            continue;
        }
        const std::string contents = ReadBytes(dir / "src/contents.txt");
        for (const std::string& volume : c.volumes)
            EXPECT_TRUE(Has(contents, "3\t" + volume + "\t")) << c.name << ": " << contents;
        EXPECT_EQ(std::count(contents.begin(), contents.end(), '\n'), 2 + static_cast<long>(c.volumes.size()))
            << c.name << ": " << contents;
    }
}

// An output inside an input would be read back by the next run, and an
// input inside an output replaced by it: both refused before any work.
TEST(ImportSafety, OutputsMustNotOverlapTheInputs)
{
    struct Case {
        std::string name, input, source, data;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"source corpus inside the input", "in", "in/src", "data", "in/src lies inside the input "},
        {"data folder inside the input", "in", "src", "in/sub/data", "in/sub/data lies inside the input "},
        {"input and output the same", "in", "in/", "data", "lies inside the input "},
        {"input inside the output", "out/in", "out", "data", "the input "},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        WriteFile(dir / c.input / "a.txt", "子曰學而時習之\n");
        const auto run = Import({"--from", "text", "--force", "--build", (dir / c.data).string(),
                                 (dir / c.input).string(), (dir / c.source).string()});
        EXPECT_EQ(run.code, 2) << c.name << ": " << run.out;
        EXPECT_TRUE(Has(run.out, c.message)) << c.name << ": " << run.out;
        EXPECT_TRUE(Has(run.out, "write the import outside what it reads")) << c.name << ": " << run.out;
        EXPECT_FALSE(fs::exists(dir / c.data)) << c.name;
        EXPECT_EQ(Entries(dir / c.input), std::vector<std::string>{"a.txt"}) << c.name;
    }
}

// However the input is written, its name is the folder's own.
TEST(ImportSafety, AnInputWrittenWithASlashOrDotIsNamedAfterItsFolder)
{
    for (const std::string input : {"01 論語/", "01 論語/.", "01 論語//", "."}) {
        test::TempDir dir;
        WriteFile(dir / "01 論語/學而.txt", "子曰學而時習之\n");
        const std::string cd = "cd " + ShellQuote(input == "." ? (dir / "01 論語").string() : dir.path().string()) + " && ";
        const auto run = Import({"--from", "text", input, (dir / "src").string()}, cd);
        ASSERT_EQ(run.code, 0) << input << ": " << run.out;
        EXPECT_EQ(ReadBytes(dir / "src/contents.txt"), "1\t論語\n2\t論語\n3\t學而\tc0001/w0001/v0001\n") << input;
    }
}

// Starts vesk-import in the background; its standard error goes to log.
struct Background {
    FILE* pipe = nullptr;
    int pid = 0;

    Background(const std::vector<std::string>& args, const fs::path& log)
    {
        const std::string command = CommandLine("vesk-import", args) + " 2>" + ShellQuote(log.string()) +
                                    " & echo $!; wait $!; echo $?";
        pipe = ::popen(command.c_str(), "r");
        if (pipe && std::fscanf(pipe, "%d", &pid) != 1)
            pid = 0;
    }
    int Wait()
    {
        int code = -1;
        if (pipe && std::fscanf(pipe, "%d", &code) != 1)
            code = -1;
        if (pipe)
            ::pclose(pipe);
        pipe = nullptr;
        return code;
    }
    ~Background() { Wait(); }
};

// Waits until log holds text (at most about 20 s).
bool AwaitLog(const fs::path& log, const std::function<bool(const std::string&)>& seen)
{
    for (int wait = 0; wait < 400; ++wait) {
        if (seen(ReadBytes(log)))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

void WriteLargeInput(const fs::path& in, int files)
{
    std::string text;
    for (int line = 0; line < 60000; ++line)
        text += "天地玄黃宇宙洪荒日月盈昃辰宿列張寒來暑往秋收冬藏（閏餘成歲）\n";
    for (int file = 0; file < files; ++file)
        WriteFile(in / (std::to_string(file) + ".txt"), text);
}

// The highest "progress build N" figure in log, or -1.
int BuildProgress(const std::string& log)
{
    int best = -1;
    for (std::size_t at = 0; (at = log.find("progress build ", at)) != std::string::npos; ++at)
        best = std::max(best, std::atoi(log.c_str() + at + 15));
    return best;
}

// A second import to an output that one is writing is turned away at once,
// with --force too, and takes nothing of the first's with it.
TEST(ImportSafety, ASecondImportIntoTheSameOutputIsTurnedAwayAtOnce)
{
    test::TempDir dir;
    WriteLargeInput(dir / "in", 2);
    WriteFile(dir / "small/a.txt", "子曰\n");
    const fs::path log = dir / "log";
    Background first({"--from", "text", "--progress", "--build", (dir / "data").string(), (dir / "in").string(),
                      (dir / "source").string()},
                     log);
    ASSERT_GT(first.pid, 0);
    ASSERT_TRUE(AwaitLog(log, [](const std::string& text) { return Has(text, "progress read 1 2"); }));
    for (const std::vector<std::string>& target :
         {std::vector<std::string>{"--build", (dir / "data").string(), (dir / "small").string(),
                                   (dir / "other").string()},
          std::vector<std::string>{(dir / "small").string(), (dir / "source").string()}}) {
        std::vector<std::string> args = {"--from", "text", "--force"};
        args.insert(args.end(), target.begin(), target.end());
        const auto started = std::chrono::steady_clock::now();
        const auto second = Import(args);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        EXPECT_EQ(second.code, 1) << second.out;
        EXPECT_TRUE(Has(second.out, "is being written by another import or build; try again when it has finished"))
            << second.out;
    }
    // The first is not disturbed by them; it is stopped here to save time.
    ::kill(first.pid, SIGTERM);
    EXPECT_EQ(first.Wait(), 1) << ReadBytes(log);
    EXPECT_FALSE(Has(ReadBytes(log), "vesk-import: warning")) << ReadBytes(log);
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"in", "log", "small"}));
}

// SIGTERM while the texts are read, and twice while the index is built:
// each time every temporary folder is gone when the import says it stopped.
TEST(ImportSafety, ASignalAtAnyPhaseLeavesNothingBehind)
{
    test::TempDir dir;
    WriteLargeInput(dir / "in", 2);
    for (const int buildPermille : {-1, 250, 700}) {
        const fs::path log = dir / "log";
        Background run({"--from", "text", "--progress", "--build", (dir / "data").string(), (dir / "in").string(),
                        (dir / "source").string()},
                       log);
        ASSERT_GT(run.pid, 0);
        ASSERT_TRUE(AwaitLog(log, [&](const std::string& text) {
            return buildPermille < 0 ? Has(text, "progress read 1 2") : BuildProgress(text) >= buildPermille;
        })) << ReadBytes(log);
        ::kill(run.pid, SIGTERM);
        const int code = run.Wait();
        const std::string said = ReadBytes(log);
        if (code == 0) {
            // The import ended before the signal came: then it is whole.
            ADD_FAILURE() << "finished before the signal at " << buildPermille << ": " << said;
            fs::remove_all(dir / "data");
            fs::remove_all(dir / "source");
        } else {
            EXPECT_EQ(code, 1) << buildPermille;
            EXPECT_TRUE(Has(said, "stopped by signal 15; nothing was written")) << said;
        }
        fs::remove(log);
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"in"}) << buildPermille;
    }
}

// An importer killed outright (SIGKILL: no chance to clean up) takes its
// worker with it, and the next import to the same names removes what the
// two left.
TEST(ImportSafety, TheNextImportRemovesWhatAKilledOneLeft)
{
    test::TempDir dir;
    WriteLargeInput(dir / "in", 2);
    const fs::path log = dir / "log";
    {
        Background run({"--from", "text", "--progress", "--build", (dir / "data").string(), (dir / "in").string(),
                        (dir / "source").string()},
                       log);
        ASSERT_GT(run.pid, 0);
        ASSERT_TRUE(AwaitLog(log, [](const std::string& text) { return BuildProgress(text) >= 100; }));
        ::kill(run.pid, SIGKILL);
        EXPECT_NE(run.Wait(), 0);
    }
    const auto leftovers = [&] {
        std::vector<std::string> names = Entries(dir.path());
        std::erase_if(names, [](const std::string& name) { return !Has(name, ".import-"); });
        return names;
    };
    EXPECT_EQ(leftovers().size(), 2u);
    // The worker is killed with the importer, but its end may take a
    // moment; until then it holds the outputs' locks.
    WriteFile(dir / "small/a.txt", "子曰\n");
    test::CommandResult next;
    for (int attempt = 0; attempt < 50; ++attempt) {
        next = Import({"--from", "text", "--build", (dir / "data").string(), (dir / "small").string(),
                       (dir / "source").string()});
        if (!Has(next.out, "is being written by another"))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(next.code, 0) << next.out;
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// A data folder left beside a source corpus of another import (the import
// stopped between putting the two in place) is named by vesk-tool check.
TEST(ImportSafety, CheckSaysWhenTheSourceCorpusIsFromAnotherImport)
{
    test::TempDir dir;
    const std::string in = (kFixtures / "kanripo").string();
    ASSERT_EQ(Import({"--from", "kanripo", "--build", (dir / "data").string(), in, (dir / "source").string()}).code, 0);
    const auto check = [&] {
        return test::RunCommand(Bin("vesk-tool") + " check --data " + ShellQuote((dir / "data").string()) + " 2>&1");
    };
    const auto sound = check();
    EXPECT_EQ(sound.code, 0) << sound.out;
    EXPECT_FALSE(Has(sound.out, "another import")) << sound.out;

    // A later import whose source corpus alone reached its place.
    ASSERT_EQ(Import({"--from", "kanripo", "--category", "新", "--build", (dir / "data2").string(), in,
                      (dir / "source2").string()})
                  .code,
              0);
    fs::remove_all(dir / "source");
    fs::rename(dir / "source2", dir / "source");
    const auto mixed = check();
    EXPECT_EQ(mixed.code, 0) << mixed.out;
    EXPECT_TRUE(Has(mixed.out, "the source corpus " + (dir / "source").string() + " is from another import"))
        << mixed.out;
    EXPECT_TRUE(Has(mixed.out, "import again to bring them together")) << mixed.out;
}

// Contents beyond one data folder's 9999 records stop the import with the
// limit and the exact count, and nothing is written.
TEST(ImportSafety, ContentsBeyondOneDataFolderAreRefusedWithTheCount)
{
    // Ten thousand files are made and removed: on a memory file system when
    // there is one, where that takes a second instead of a minute.
    const char* const previous = std::getenv("TMPDIR");
    const std::string kept = previous ? previous : "";
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0)
        ::setenv("TMPDIR", "/dev/shm", 1);
    test::TempDir dir;
    previous ? ::setenv("TMPDIR", kept.c_str(), 1) : ::unsetenv("TMPDIR");
    // One category and one work: 9998 volumes need 10000 records, 9997 fit.
    for (int v = 0; v < 9998; ++v)
        WriteFile(dir / "in" / (std::to_string(v) + ".txt"), "子曰\n");
    const auto refused = Import({"--from", "text", (dir / "in").string(), (dir / "source").string()});
    EXPECT_EQ(refused.code, 1) << refused.out;
    EXPECT_TRUE(Has(refused.out, "the contents need 10000 records (categories, works and volumes); one data folder "
                                 "holds at most 9999"))
        << refused.out;
    EXPECT_TRUE(Has(refused.out, "nothing was written")) << refused.out;
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"in"});

    fs::remove(dir / "in/0.txt");
    const auto fits = Import({"--from", "text", (dir / "in").string(), (dir / "source").string()});
    EXPECT_EQ(fits.code, 0) << fits.out;
}

// The odd cases' messages and exit statuses, as docs/importing.md gives them.
TEST(ImportSafety, OddCasesGiveTheirDocumentedMessageAndStatus)
{
    struct Case {
        std::string name;
        std::function<void(const fs::path& dir)> make;  // writes dir/in
        std::vector<std::string> args;                   // IN and OUT stand for dir/in, dir/out
        std::string prefix;                              // before the command, e.g. a ulimit
        int code;
        std::vector<std::string> messages, absent;
    };
    const auto text = [](std::string bytes) {
        return [bytes](const fs::path& dir) { WriteFile(dir / "in/a.txt", bytes); };
    };
    const auto tei = [](std::string body) {
        return [body](const fs::path& dir) {
            WriteFile(dir / "in/a.xml", "<TEI xmlns=\"http://www.tei-c.org/ns/1.0\"><teiHeader><encodingDesc>"
                                        "<charDecl><char xml:id=\"c1\"><mapping type=\"standard\">悅</mapping></char>"
                                        "</charDecl></encodingDesc></teiHeader><text><body>" +
                                            body + "</body></text></TEI>\n");
        };
    };
    std::string large;
    for (int line = 0; line < 20000; ++line)
        large += "天地玄黃宇宙洪荒日月盈昃辰宿列張寒來暑往秋收冬藏\n";
    const std::vector<Case> cases = {
        {"a NUL byte", text(std::string("子曰\n學而\0時習"sv)), {"--from", "text", "IN", "OUT"}, "", 1,
         {"a.txt: line 2: byte offset 13: a NUL character"}, {}},
        {"the file size limit", text(large), {"--from", "text", "--build", "DATA", "IN", "OUT"}, "ulimit -f 200; ",
         1, {"/data/Index", ": cannot write: File too large"}, {"signal", ".import-"}},
        {"a FIFO as input",
         [](const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / "in").c_str(), 0644), 0); },
         {"--from", "text", "IN", "OUT"}, "", 2, {"in is a FIFO, not a file or folder"}, {"no such file"}},
        {"an output whose parent is a file",
         [](const fs::path& dir) {
             WriteFile(dir / "in/a.txt", "子曰\n");
             WriteFile(dir / "file", "");
         },
         {"--from", "text", "IN", "FILE/out"}, "", 1, {"file/out: cannot create the folder: Not a directory"}, {}},
        {"a page break matching every line", text("子曰\n"), {"--from", "text", "--page-break", ".*", "IN", "OUT"},
         "", 2, {"--page-break: \".*\" matches every line"}, {}},
        {"a page break matching blank lines only", text("子曰\n\n學而\n"),
         {"--from", "text", "--page-break", "^$", "IN", "OUT"}, "", 0, {}, {"matches every line"}},
        {"note brackets that open and close alike", text("子曰\n"),
         {"--from", "text", "--note-brackets", "||", "IN", "OUT"}, "", 2,
         {"--note-brackets: \"||\" opens and closes with the same character"}, {}},
        {"a blank category", text("子曰\n"), {"--from", "text", "--category", " 　", "IN", "OUT"}, "", 2,
         {"--category needs a name that is not blank"}, {}},
        {"an undeclared entity", tei("<p>子曰&nosuch;</p>"), {"--from", "tei", "IN", "OUT"}, "", 1,
         {"a.xml: line 1: Entity 'nosuch' not defined"}, {}},
        {"an unknown g reference", tei("<p>子曰<g ref=\"#c1\">說</g><g ref=\"#c9\">x</g></p>"),
         {"--from", "tei", "IN", "OUT"}, "", 0,
         {"warning: ", "a.xml: line 1: g ref=\"#c9\" names no char or glyph of the charDecl"}, {"#c1"}},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        c.make(dir.path());
        std::vector<std::string> args;
        for (const std::string& arg : c.args) {
            const std::size_t slash = arg.find('/');
            const std::string head = arg.substr(0, slash);
            const std::string tail = slash == std::string::npos ? std::string() : arg.substr(slash);
            args.push_back(head == "IN"     ? (dir / "in").string() + tail
                           : head == "OUT"  ? (dir / "out").string() + tail
                           : head == "DATA" ? (dir / "data").string() + tail
                           : head == "FILE" ? (dir / "file").string() + tail
                                            : arg);
        }
        const auto run = Import(args, c.prefix);
        EXPECT_EQ(run.code, c.code) << c.name << ": " << run.out;
        for (const std::string& message : c.messages)
            EXPECT_TRUE(Has(run.out, message)) << c.name << ": " << message << "\n got: " << run.out;
        for (const std::string& message : c.absent)
            EXPECT_FALSE(Has(run.out, message)) << c.name << ": " << message << "\n got: " << run.out;
        if (c.code != 0) {
            EXPECT_FALSE(fs::exists(dir / "out")) << c.name;
        }
        std::vector<std::string> left = Entries(dir.path());
        std::erase_if(left, [](const std::string& name) { return name.starts_with(".") && Has(name, ".import-"); });
        EXPECT_EQ(left.size(), Entries(dir.path()).size()) << c.name << ": a temporary folder was left";
    }
}

} // namespace
} // namespace vesk
