// vesk-import on inputs with several problems at once: every problem is
// named in one run (file and line), warnings leave a sound result and exit
// 0, errors stop the import after all files were read and leave nothing,
// --strict makes warnings errors, and --progress adds one machine-readable
// line per problem.
#include "support/data_folder.h"
#include "support/run_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::ShellQuote;

test::CommandResult RunTool(const char* program, const std::vector<std::string>& args)
{
    std::string command = ShellQuote((fs::path(VESK_BIN_DIR) / program).string());
    for (const std::string& arg : args)
        command += " " + ShellQuote(arg);
    return test::RunCommand(command + " 2>&1");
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

// The "problem" lines of --progress output, their tab-separated fields
// after the first, file names shortened to the last component.
std::vector<std::string> MachineLines(const std::string& out)
{
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with("problem\t"))
            continue;
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, '\t');)
            fields.push_back(field);
        EXPECT_EQ(fields.size(), 6u) << line;
        if (fields.size() == 6)
            lines.push_back(fields[1] + " " + fields[2] + " " + fs::path(fields[3]).filename().string() + " " +
                            fields[4]);
    }
    return lines;
}

void WriteSoundTexts(const fs::path& in)
{
    WriteFile(in / "論語/a.txt", "子曰學而時習之不亦說乎\n");
    WriteFile(in / "論語/b.txt", "");
    WriteFile(in / "論語/c.txt", "有朋自遠方來\n不亦樂乎）人不知而不慍\n");
}

TEST(ImportProblems, WarningsLeaveASoundImportAndExitZero)
{
    test::TempDir dir;
    WriteSoundTexts(dir / "in");
    const auto run = RunTool("vesk-import", {"--from", "text", "--progress", "--build", (dir / "data").string(),
                                         (dir / "in").string(), (dir / "source").string()});
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(MachineLines(run.out), (std::vector<std::string>{"warning empty-file b.txt 0",
                                                               "warning unbalanced-bracket c.txt 2"}));
    EXPECT_NE(run.out.find("vesk-import: warning: " + (dir / "in/論語/c.txt").string() +
                           ": line 2: \"）\" without an opening bracket; kept as text"),
              std::string::npos)
        << run.out;
    // No volume for the empty file; the stray bracket is text and the rest of its file imported.
    const std::string contents = RunTool("vesk-tool", {"contents", "--data", (dir / "data").string()}).out;
    EXPECT_NE(contents.find("name=a"), std::string::npos);
    EXPECT_EQ(contents.find("name=b"), std::string::npos) << contents;
    EXPECT_NE(RunTool("vesk-tool", {"search", "--data", (dir / "data").string(), "樂乎）人不知"}).out.find("1 頁で、1 箇所"),
              std::string::npos);

    // --strict: the same warnings are errors, and nothing is written.
    const auto strict = RunTool("vesk-import", {"--from", "text", "--strict", "--progress", (dir / "in").string(),
                                            (dir / "strict").string()});
    EXPECT_EQ(strict.code, 1) << strict.out;
    EXPECT_EQ(MachineLines(strict.out), (std::vector<std::string>{"error empty-file b.txt 0",
                                                                  "error unbalanced-bracket c.txt 2"}));
    EXPECT_NE(strict.out.find("2 error(s); nothing was written"), std::string::npos) << strict.out;
    EXPECT_FALSE(fs::exists(dir / "strict"));
}

TEST(ImportProblems, EveryErrorIsListedInOneRunAndNothingIsWritten)
{
    struct Case {
        std::string format;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> problems;  // machine lines as MachineLines gives them
    };
    const std::vector<Case> cases = {
        {"text",
         {{"a.txt", "子曰\n學而\n\xFF時習之\n"}, {"b.txt", ""}, {"c.txt", "有朋\xC3(\n"}, {"d.txt", "不亦樂乎\n"}},
         {"error not-decodable a.txt 3", "warning empty-file b.txt 0", "error not-decodable c.txt 1"}},
        {"tei",
         {{"a.xml", "<TEI><text><body><p>子曰</body></text></TEI>"},
          {"b.xml", "<TEI><text><body><p>學而</p></body></text></TEI>"},
          {"c.xml", "<TEI>\n<text><body><p>時習</p></body></text>\n</TEI"}},
         {"error malformed-xml a.xml 1", "error malformed-xml c.xml 3"}},
        {"kanripo",
         {{"KR1a0001/KR1a0001_001.txt", "#+TITLE: 周易\n乾元亨利貞\xFE\n"},
          {"KR1a0001/KR1a0001_002.txt", "#+TITLE: 周易\n坤元亨<pb:KR1a0001_002-1a\n"},
          {"KR1a0002/KR1a0002_001.txt", "\xE4\xB8"}},
         {"error not-decodable KR1a0001_001.txt 2", "warning bad-page-marker KR1a0001_002.txt 2",
          "error not-decodable KR1a0002_001.txt 1"}},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        for (const auto& [name, bytes] : c.files)
            WriteFile(dir / "in" / name, bytes);
        const auto run = RunTool("vesk-import", {"--from", c.format, "--progress", "--build", (dir / "data").string(),
                                             (dir / "in").string(), (dir / "source").string()});
        EXPECT_EQ(run.code, 1) << c.format << run.out;
        EXPECT_EQ(MachineLines(run.out), c.problems) << c.format << run.out;
        EXPECT_NE(run.out.find("; nothing was written"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("progress build"), std::string::npos) << "no build after errors";
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"in"}) << c.format;
    }
}

TEST(ImportProblems, ManyProblemsAreListedUpToALimit)
{
    test::TempDir dir;
    for (int i = 0; i < 400; ++i)
        WriteFile(dir / "in" / ("f" + std::to_string(1000 + i) + ".txt"), "");
    const auto run = RunTool("vesk-import", {"--from", "text", (dir / "in").string(), (dir / "source").string()});
    EXPECT_EQ(run.code, 1);
    // 300 warnings listed, the error about the whole, the rest counted, the end.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 300 + 3) << run.out;
    EXPECT_NE(run.out.find("nothing to import: no volume was found\nvesk-import: warning: 100 more problem(s) not "
                           "listed\nvesk-import: 1 error(s), 400 warning(s); nothing was written\n"),
              std::string::npos)
        << run.out;
}

} // namespace
} // namespace vesk
