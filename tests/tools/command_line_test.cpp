// The command-line reading that vesk-build, vesk-import and vesk-tool share,
// then each program run with both forms of a valued option and with an
// option it does not take: the same answer from every program.
#include "common/command_line.h"
#include "support/data_folder.h"
#include "support/run_command.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vesk {
namespace {

namespace fs = std::filesystem;
using tool::DashWords;
using tool::OptionRule;

constexpr OptionRule kRules[] = {{"--memory", "a number of MiB"}, {"--force"}, {"-o", "a file name"}};

// The options as "name=value" (a switch as its name), then "|" and the operands.
std::string Shown(const tool::ReadArguments& read)
{
    std::string shown;
    for (const tool::GivenOption& option : read.options)
        shown += std::string(option.name) + (option.value.empty() ? "" : "=" + option.value) + " ";
    shown += "|";
    for (const std::string& operand : read.operands)
        shown += " " + operand;
    return shown;
}

TEST(ReadCommandLine, SplitsOptionsAndOperandsOneWay)
{
    struct Case {
        std::vector<std::string> args;
        DashWords dashWords;
        std::string expected; // Shown, or "!" and the problem
    } cases[] = {
        {{"--memory", "64", "a", "b"}, DashWords::Options, "--memory=64 | a b"},
        {{"a", "--memory=64", "b"}, DashWords::Options, "--memory=64 | a b"},
        {{"--memory=", "a"}, DashWords::Options, "--memory | a"}, // an empty value is the program's to judge
        {{"--memory", "-5"}, DashWords::Options, "--memory=-5 |"}, // a value may start with "-"
        {{"--memory=1", "--memory", "2"}, DashWords::Options, "--memory=1 --memory=2 |"},
        {{"-o", "out.html", "-o=x"}, DashWords::Options, "-o=out.html -o=x |"},
        {{"--force", "--", "--force", "-x"}, DashWords::Options, "--force | --force -x"},
        {{"-", "明月"}, DashWords::Options, "| - 明月"},
        {{"明月", "-故鄉"}, DashWords::Operands, "| 明月 -故鄉"},
        {{"--memory"}, DashWords::Options, "!--memory needs a number of MiB"},
        {{"--force=yes"}, DashWords::Options, "!--force takes no value"},
        {{"--forse"}, DashWords::Options, "!unknown option \"--forse\""},
        {{"--forse=1"}, DashWords::Operands, "!unknown option \"--forse\""}, // named without its value
        {{"-x"}, DashWords::Options, "!unknown option \"-x\""},
        {{"--\x1B[2J"}, DashWords::Options, "!unknown option \"--\\x1B[2J\""},
    };
    for (const Case& c : cases) {
        tool::ReadArguments read;
        std::string problem;
        const bool ok = tool::ReadCommandLine(c.args, kRules, c.dashWords, read, problem);
        EXPECT_EQ(ok ? Shown(read) : "!" + problem, c.expected) << c.args.front();
    }
}

// A program's exit status and the first line it writes to standard error.
struct Answer {
    int code = -1;
    std::string firstLine;
};

Answer RunProgram(const std::string& program, const std::vector<std::string>& args)
{
    std::string command = test::ShellQuote((fs::path(VESK_BIN_DIR) / program).string());
    for (const std::string& arg : args)
        command += ' ' + test::ShellQuote(arg);
    const test::CommandResult result = test::RunCommand(command + " 2>&1 >/dev/null");
    return {result.code, result.out.substr(0, result.out.find('\n'))};
}

class ProgramOptions : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new test::TempDir;
        const auto corpus = test::CorpusBuilder()
                                .Category("經")
                                .Work("論語")
                                .Volume("卷一", {"學而時習之,不亦說乎", "有朋自遠方來"})
                                .Take();
        ASSERT_TRUE(test::MakeDataFolder(corpus, s_dir->path() / "data"));
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static fs::path Dir() { return s_dir->path(); }
    static test::TempDir* s_dir;
};

test::TempDir* ProgramOptions::s_dir = nullptr;

TEST_F(ProgramOptions, BothFormsOfAValueAndOneNameForAnUnknownOption)
{
    const std::string data = (Dir() / "data").string();
    const std::string missing = (Dir() / "missing").string();
    const std::string out = (Dir() / "out").string();
    struct Case {
        std::string program;
        std::vector<std::string> spaced, joined; // the same value given both ways
        Answer expected;
    } cases[] = {
        // The value is read (a bad one is named) and, when good, the
        // program goes on to its next check.
        {"vesk-build", {"--memory", "0", missing, out}, {"--memory=0", missing, out},
         {2, "vesk-build: --memory needs a number of MiB from 1 to 4095"}},
        {"vesk-build", {"--memory", "64", missing, out}, {"--memory=64", missing, out},
         {2, "vesk-build: " + missing + " is not a folder"}},
        {"vesk-import", {"--from", "tei", missing, out}, {"--from=tei", missing, out},
         {2, "vesk-import: " + missing + ": no such file or folder"}},
        {"vesk-import", {"--from", "html", missing, out}, {"--from=html", missing, out},
         {2, "vesk-import: --from takes text, tei or kanripo, not \"html\""}},
        {"vesk-tool", {"kwic", "--data", data, "--context", "101", "學"},
         {"kwic", "--data=" + data, "--context=101", "學"},
         {2, "vesk-tool kwic: --context needs a number from 0 to 100"}},
        {"vesk-tool", {"search", "--data", data, "--target", "all", "學"},
         {"search", "--data=" + data, "--target=all", "學"},
         {2, "vesk-tool search: --target needs whole, main or annot"}},
        {"vesk-tool", {"page", "--data", data, "--id", "x"}, {"page", "--data=" + data, "--id=x"},
         {2, "vesk-tool page: page identifiers, records and page numbers are decimal numbers"}},
        // An option the program does not take, named alike everywhere.
        {"vesk-build", {"--mem", "64", missing, out}, {"--mem=64", missing, out},
         {2, "vesk-build: unknown option \"--mem\""}},
        {"vesk-import", {"--from", "text", "--keep", missing, out}, {"--from=text", "--keep", missing, out},
         {2, "vesk-import: unknown option \"--keep\""}},
        {"vesk-tool", {"search", "--data", data, "--scop", "學"}, {"search", "--data", data, "--scop", "學"},
         {2, "vesk-tool search: unknown option \"--scop\""}},
        {"vesk-tool", {"render", "--data", data, "--id", "0", "-x", "學"},
         {"render", "--data", data, "--id=0", "-x", "學"}, {2, "vesk-tool render: unknown option \"-x\""}},
        {"vesk-tool", {"page", "--data", data, "--page", "1"}, {"page", "--data", data, "--page=1"},
         {2, "vesk-tool page: unknown option \"--page\""}},
    };
    for (const Case& c : cases) {
        for (const auto* args : {&c.spaced, &c.joined}) {
            const Answer answer = RunProgram(c.program, *args);
            EXPECT_EQ(answer.code, c.expected.code) << c.program << " " << (*args)[0];
            EXPECT_EQ(answer.firstLine, c.expected.firstLine) << c.program << " " << (*args)[0];
        }
    }
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(ProgramOptions, SearchTablesAsKwicAndStatsWriteThem)
{
    const std::string data = (Dir() / "data").string();
    const auto output = [&](std::vector<std::string> args) {
        std::string command = test::ShellQuote((fs::path(VESK_BIN_DIR) / "vesk-tool").string()) + " search --data " +
                              test::ShellQuote(data);
        for (const std::string& arg : args)
            command += ' ' + test::ShellQuote(arg);
        return test::RunCommand(command + " 2>/dev/null");
    };
    const test::CommandResult table = output({"不"});
    EXPECT_EQ(table.out, "經\t論語\t卷一\t1\t1\t0\n全部で 1 頁で、1 箇所でした。\n");
    const test::CommandResult tsv = output({"--tsv", "不"});
    EXPECT_EQ(tsv.code, 0);
    EXPECT_EQ(tsv.out, "category\ttitle\tvolume\tpage_no\tcount\tpage_id\n"
                       "經\t論語\t卷一\t1\t1\t0\n");
    const test::CommandResult csv = output({"--csv", "不"});
    EXPECT_EQ(csv.code, 0);
    EXPECT_EQ(csv.out, "category,title,volume,page_no,count,page_id\r\n"
                       "經,論語,卷一,1,1,0\r\n");
    EXPECT_EQ(output({"--csv", "鳳"}).out, "category,title,volume,page_no,count,page_id\r\n");
    EXPECT_EQ(output({"--csv", "--raw", "不"}).code, 2);
    EXPECT_EQ(output({"--tsv", "--json", "不"}).code, 2);
}

} // namespace
} // namespace vesk
