// An import whose contents need more than one data folder, built with
// --build (which splits as --shelf does): one source corpus per member, a
// shelf built of them that vesk-tool reads as one, and vesk-build --shelf
// makes the same shelf from those source corpora. (Without --build and
// --shelf such an import fails as before: the import tests hold that.)
#include "support/data_folder.h"
#include "support/run_command.h"
#include "support/file_bytes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace vesk {
namespace {

using vesk::test::ReadBytes;

namespace fs = std::filesystem;

test::CommandResult RunProgram(const std::string& program, const std::vector<std::string>& args)
{
    std::string command = test::ShellQuote((fs::path(VESK_BIN_DIR) / program).string());
    for (const std::string& arg : args)
        command += " " + test::ShellQuote(arg);
    return test::RunCommand(command + " 2>&1 </dev/null");
}


// 1,000 works of 10 volumes in one category: 11,001 contents records.
void WriteLargeInput(const fs::path& input)
{
    for (int w = 0; w < 1000; ++w) {
        char work[16];
        std::snprintf(work, sizeof work, "w%04d", w);
        fs::create_directories(input / work);
        for (int v = 0; v < 10; ++v)
            std::ofstream(input / work / ("v" + std::to_string(v) + ".txt")) << "學而時習之" << w << "不亦說乎\n";
    }
}

TEST(ShelfImport, AnImportBeyondOneFolderBuildsAShelf)
{
    test::TempDir dir;
    const fs::path input = dir / "big";
    WriteLargeInput(input);

    const auto split = RunProgram("vesk-import", {"--from", "text", "--build", (dir / "data").string(),
                                           input.string(), (dir / "source").string()});
    ASSERT_EQ(split.code, 0) << split.out;
    EXPECT_NE(split.out.find("building a shelf of them (2 members)"), std::string::npos) << split.out;
    // One source corpus per member; the category goes on under its name.
    EXPECT_TRUE(ReadBytes(dir / "source" / "part-001" / "contents.txt").starts_with("1\tbig\n2\tw0000\n"));
    EXPECT_TRUE(ReadBytes(dir / "source" / "part-002" / "contents.txt").starts_with("1\tbig\n2\tw0"));
    EXPECT_FALSE(fs::exists(dir / "source" / "contents.txt"));

    const std::string shelf = "--data=" + (dir / "data").string();
    EXPECT_EQ(RunProgram("vesk-tool", {"check", shelf}).code, 0);
    const auto contents = RunProgram("vesk-tool", {"contents", shelf});
    EXPECT_TRUE(contents.out.starts_with("name=big\trecord=1:1,2:1\tdocID=1:1\tdocNo=10000\t")) << contents.out;
    const auto found = RunProgram("vesk-tool", {"search", "習之", shelf});
    EXPECT_NE(found.out.find("全部で 10000 頁で、10000 箇所でした。"), std::string::npos) << found.out;

    // The same shelf from the source corpora by vesk-build.
    const auto built = RunProgram("vesk-build", {"--quiet", "--shelf", (dir / "source").string(), (dir / "again").string()});
    ASSERT_EQ(built.code, 0) << built.out;
    EXPECT_EQ(RunProgram("vesk-tool", {"search", "習之", "--data=" + (dir / "again").string()}).out, found.out);

}

} // namespace
} // namespace vesk
