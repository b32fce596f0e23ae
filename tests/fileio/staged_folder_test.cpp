// A folder staged beside its final name and put in place whole, and the one
// rule every writer follows when the folder's sync fails.
#include "fileio/exclusive_file.h"
#include "fileio/staged_folder.h"
#include "support/data_folder.h"
#include "support/file_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace vesk::fileio {
namespace {

using vesk::test::ReadBytes;
using vesk::test::WriteBytes;

namespace fs = std::filesystem;

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool AcceptAll(const fs::path&, std::string&) { return true; }

// Leaves folder syncing normally however the test ends.
struct FolderSyncFault {
    explicit FolderSyncFault(int code) { SetFolderSyncFault(code); }
    ~FolderSyncFault() { SetFolderSyncFault(0); }
};

TEST(StagedFolder, WritesBesideAndPutsInPlaceWhole)
{
    test::TempDir dir;
    const fs::path target = dir / "out";
    std::string error;
    {
        StagedFolder folder("stage");
        ASSERT_EQ(folder.Prepare(target, false, AcceptAll, error), StagedFolder::Outcome::ready) << error;
        EXPECT_EQ(folder.temp().parent_path(), dir.path());
        EXPECT_TRUE(folder.temp().filename().string().starts_with(".out.stage-")) << folder.temp();
        WriteBytes(folder.temp() / "a.txt", "new");
        EXPECT_TRUE(fs::is_empty(target)); // nothing under the final name until Commit
        ASSERT_TRUE(folder.Commit(error)) << error;
    }
    EXPECT_EQ(ReadBytes(target / "a.txt"), "new");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out"});

    // An earlier folder is exchanged only when the caller allows it.
    {
        StagedFolder refused("stage", "--force replaces it");
        EXPECT_EQ(refused.Prepare(target, false, AcceptAll, error), StagedFolder::Outcome::refused);
        EXPECT_EQ(error, target.string() + " is not empty (--force replaces it)");
    }
    {
        StagedFolder kept("stage");
        EXPECT_EQ(kept.Prepare(target, true,
                               [](const fs::path&, std::string& why) { return why = "not mine", false; }, error),
                  StagedFolder::Outcome::refused);
        EXPECT_EQ(error, target.string() + " is not replaced: not mine");
    }
    EXPECT_EQ(ReadBytes(target / "a.txt"), "new");
    {
        StagedFolder replacing("stage");
        ASSERT_EQ(replacing.Prepare(target, true, AcceptAll, error), StagedFolder::Outcome::ready) << error;
        WriteBytes(replacing.temp() / "b.txt", "newer");
        ASSERT_TRUE(replacing.Commit(error)) << error;
    }
    EXPECT_EQ(Names(target), std::vector<std::string>{"b.txt"});
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out"});
}

TEST(StagedFolder, OneWriterPerNameAndNothingLeftWhenAbandoned)
{
    test::TempDir dir;
    const fs::path target = dir / "out";
    std::string error;
    // A leftover of a writer that died (unlocked) goes; another tag's stays.
    fs::create_directory(dir / ".out.stage-dead01");
    fs::create_directory(dir / ".out.other-dead02");
    {
        StagedFolder first("stage");
        ASSERT_EQ(first.Prepare(target, false, AcceptAll, error), StagedFolder::Outcome::ready) << error;
        StagedFolder second("stage");
        EXPECT_EQ(second.Prepare(target, false, AcceptAll, error), StagedFolder::Outcome::failed);
        EXPECT_NE(error.find("is being written by another program"), std::string::npos) << error;
        second.Abandon();
        StagedFolder named("stage", {}, "another copy");
        EXPECT_EQ(named.Prepare(target, false, AcceptAll, error), StagedFolder::Outcome::failed);
        EXPECT_EQ(error, target.string() + " is being written by another copy; try again when it has finished");
        EXPECT_TRUE(fs::is_directory(target)); // the first writer's, kept by the second
        WriteBytes(first.temp() / "a.txt", "never committed");
    }
    // The first made the final folder and committed nothing: both are gone.
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{".out.other-dead02"});

    WriteBytes(dir / "file", "x");
    fs::create_symlink(dir / "elsewhere", dir / "link");
    for (const char* name : {"file", "link"}) {
        StagedFolder folder("stage");
        EXPECT_EQ(folder.Prepare(dir / name, false, AcceptAll, error), StagedFolder::Outcome::refused) << name;
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
}

TEST(FolderSync, OneRuleForEveryWriter)
{
    test::TempDir dir;
    std::string error;
    EXPECT_TRUE(SyncFolder(dir.path(), error)) << error;
    EXPECT_FALSE(SyncFolder(dir / "missing", error));
    EXPECT_NE(error.find("missing: cannot open the folder"), std::string::npos) << error;
    WriteBytes(dir / "file", "x");
    EXPECT_FALSE(SyncFolder(dir / "file", error));
    {
        FolderSyncFault unsupported(EINVAL); // a file system that cannot sync folders
        EXPECT_TRUE(SyncFolder(dir.path(), error)) << error;
        EXPECT_TRUE(WriteFileAtomically(dir / "a.txt", "a", error)) << error;
    }

    // A failed sync fails the write and names the folder; what was renamed
    // is in place already, and nothing temporary is left.
    FolderSyncFault failing(EIO);
    const std::string expected = dir.path().string() + ": cannot sync the folder: " + std::strerror(EIO);
    error.clear();
    EXPECT_FALSE(SyncFolder(dir.path(), error));
    EXPECT_EQ(error, expected);
    error.clear();
    EXPECT_FALSE(WriteFileAtomically(dir / "a.txt", "b", error));
    EXPECT_EQ(error, expected);
    EXPECT_EQ(ReadBytes(dir / "a.txt"), "b");

    StagedFolder folder("stage");
    ASSERT_EQ(folder.Prepare(dir / "out", false, AcceptAll, error), StagedFolder::Outcome::ready) << error;
    WriteBytes(folder.temp() / "c.txt", "c");
    error.clear();
    EXPECT_FALSE(folder.Commit(error));
    EXPECT_EQ(error, expected);
    EXPECT_EQ(ReadBytes(dir / "out" / "c.txt"), "c");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.txt", "file", "out"}));
}

} // namespace
} // namespace vesk::fileio
