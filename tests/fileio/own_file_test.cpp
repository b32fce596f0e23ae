// Reading the program's own files without hanging: every kind of name the
// file may have become, each answered at once, with nothing read beyond the
// limit; and moving such a name aside without touching what it leads to.
#include "fileio/own_file.h"
#include "support/data_folder.h"
#include "support/file_bytes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include <sys/stat.h>

namespace vesk::fileio {
namespace {

using vesk::test::ReadBytes;
using vesk::test::WriteBytes;

namespace fs = std::filesystem;

TEST(ReadOwnFile, AnswersEveryKindOfNameAtOnce)
{
    test::TempDir dir;
    WriteBytes(dir / "target", "settings");
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        OwnFileState state;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"missing", [](const fs::path&) {}, OwnFileState::Missing, ""},
        {"regular", [](const fs::path& p) { WriteBytes(p, "[a]\nk=1\n"); }, OwnFileState::Read, "[a]\nk=1\n"},
        {"empty", [](const fs::path& p) { WriteBytes(p, ""); }, OwnFileState::Read, ""},
        {"exactly the limit", [](const fs::path& p) { WriteBytes(p, std::string(16, 'x')); }, OwnFileState::Read,
         std::string(16, 'x')},
        {"one byte over", [](const fs::path& p) { WriteBytes(p, std::string(17, 'x')); }, OwnFileState::TooLarge, ""},
        {"symlink to a regular file", [&](const fs::path& p) { fs::create_symlink(dir / "target", p); },
         OwnFileState::NotRegular, ""},
        {"symlink to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         OwnFileState::NotRegular, ""},
        {"dangling symlink", [&](const fs::path& p) { fs::create_symlink(dir / "nowhere", p); },
         OwnFileState::NotRegular, ""},
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, OwnFileState::NotRegular, ""},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, OwnFileState::NotRegular, ""},
    };
    int number = 0;
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        const fs::path path = dir / ("file-" + std::to_string(++number));
        one.make(path);
        const OwnFile file = ReadOwnFile(path, 16);
        EXPECT_EQ(file.state, one.state);
        EXPECT_EQ(file.bytes, one.bytes);
        if (one.state != OwnFileState::Read && one.state != OwnFileState::Missing)
            EXPECT_NE(file.what.find(path.string()), std::string::npos) << file.what;
    }
    EXPECT_EQ(ReadBytes(dir / "target"), "settings");
}

TEST(MoveAside, MovesTheNameItselfAndNeverReplaces)
{
    test::TempDir dir;
    WriteBytes(dir / "target", "keep me");
    fs::create_symlink(dir / "target", dir / "link");
    std::string error;
    const fs::path aside = MoveAside(dir / "link", ".damaged-1", error);
    ASSERT_EQ(aside, dir / "link.damaged-1") << error;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(aside)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "link")));
    EXPECT_EQ(ReadBytes(dir / "target"), "keep me");

    // A taken name is refused: neither file changes.
    WriteBytes(dir / "file", "new");
    WriteBytes(dir / "file.damaged-1", "older");
    EXPECT_TRUE(MoveAside(dir / "file", ".damaged-1", error).empty());
    EXPECT_NE(error.find("file"), std::string::npos);
    EXPECT_EQ(ReadBytes(dir / "file"), "new");
    EXPECT_EQ(ReadBytes(dir / "file.damaged-1"), "older");
}

} // namespace
} // namespace vesk::fileio
