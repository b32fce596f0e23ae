// vesk-import on the shapes real corpora come in, end to end with --build:
// a Kanripo tree of two catalog parts (categories from the catalog, one
// work per text id, juan names), and the canon's TEI (work and juan names,
// what each search target finds and what it never finds).
#include "support/data_folder.h"
#include "support/run_command.h"

#include <gtest/gtest.h>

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

// vesk-tool contents, names only.
std::string Contents(const fs::path& data)
{
    std::string contents;
    std::istringstream lines(RunTool("vesk-tool", {"contents", "--data", data.string()}).out);
    for (std::string line; std::getline(lines, line);)
        contents += line.substr(0, line.find("\tdocID")) + "\n";
    return contents;
}

int Places(const fs::path& data, const std::string& target, const std::string& keyword)
{
    const std::string out = RunTool("vesk-tool", {"search", "--data", data.string(), "--target", target, keyword}).out;
    const std::size_t at = out.find("頁で、");
    return at == std::string::npos ? -1 : std::stoi(out.substr(at + std::string("頁で、").size()));
}

TEST(ImportShapes, KanripoTextsGoIntoTheirCatalogClassesOneWorkPerText)
{
    test::TempDir dir;
    const fs::path in = dir / "texts";
    WriteFile(in / "KR1a0001/KR1a0001_001.txt", "#+TITLE: 周易\n#+PROPERTY: JUAN 0\n* 乾¶\n乾元亨利貞¶\n");
    WriteFile(in / "KR1a0001/KR1a0001_002.txt", "#+TITLE: 周易\n#+PROPERTY: JUAN 1\n坤元亨利牝馬之貞¶\n");
    WriteFile(in / "KR1a0002/KR1a0002_001.txt", "#+TITLE: 周易\n#+PROPERTY: JUAN 1\n屯元亨利貞¶\n");
    WriteFile(in / "KR2a0001/KR2a0001_000.txt", "#+TITLE: 史記\n太史公曰¶\n");
    WriteFile(in / "KR2a0001/KR2a0001_001.txt", "#+TITLE: 史記\n#+PROPERTY: JUAN 五帝本紀第一\n黃帝者少典之子¶\n");
    const auto run = RunTool("vesk-import", {"--from", "kanripo", "--build", (dir / "data").string(), in.string(),
                                             (dir / "source").string()});
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(Contents(dir / "data"), "name=經部 易類\n"
                                      "\tname=周易\n\t\tname=卷一\n\t\tname=卷二\n"
                                      "\tname=周易\n\t\tname=卷一\n"
                                      "name=史部 正史類\n"
                                      "\tname=史記\n\t\tname=卷首\n\t\tname=五帝本紀第一\n");
    EXPECT_EQ(Places(dir / "data", "main", "乾"), 2) << "the heading ¶ is no part of it";

    // --category overrides the catalog.
    ASSERT_EQ(RunTool("vesk-import", {"--from", "kanripo", "--category", "易", (in / "KR1a0002").string(),
                                      (dir / "one").string()})
                  .code,
              0);
    std::ifstream contents(dir / "one/contents.txt");
    std::string first;
    std::getline(contents, first);
    EXPECT_EQ(first, "1\t易");
}

} // namespace
} // namespace vesk
