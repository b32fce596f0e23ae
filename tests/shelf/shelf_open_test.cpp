// Opening a shelf: every member checked against the manifest, a member that
// is missing, rebuilt or half-switched refused with its folder named; and the
// one contents tree over the members.
#include "datafolder/folder_generation.h"
#include "shelf/shelf.h"
#include "shelf/shelf_contents.h"
#include "shelf/shelf_fixture.h"
#include "support/file_bytes.h"

#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <iterator>

namespace vesk {
namespace {

using vesk::test::ReadBytes;
using vesk::test::WriteBytes;

namespace fs = std::filesystem;

using ShelfOpen = test::ShelfFixture;

TEST_F(ShelfOpen, OpensWithMembersInOrder)
{
    Shelf shelf;
    std::string problem;
    ASSERT_TRUE(shelf.Open(dir.path(), problem)) << problem;
    ASSERT_EQ(shelf.MemberCount(), 3u);
    EXPECT_EQ(shelf.Member(0).folder, dir / "one");
    EXPECT_EQ(shelf.Member(2).name, "three");
    EXPECT_TRUE(IsShelfFolder(dir.path()));
    EXPECT_FALSE(IsShelfFolder(dir / "one"));
}

TEST_F(ShelfOpen, AChangedMemberIsRefusedNamingItsFolder)
{
    const fs::path two = dir / "two";
    const std::string marker = ReadBytes(two / kGenerationFileName);
    const struct {
        const char* what;
        std::function<void()> change;
        std::string problem;
    } cases[] = {
        {"missing", [&] { fs::rename(two, dir / "gone"); }, two.string() + ": the member folder is missing"},
        {"rebuilt",
         [&] {
             fs::remove_all(two);
             ASSERT_TRUE(test::MakeMarkedDataFolder(test::SecondMember(), two));
         },
         two.string() + ": rebuilt or replaced since it was put on the shelf"},
        {"half-switched",
         [&] {
             std::string switching = marker;
             switching.replace(switching.find("state complete"), 14, "state switching");
             WriteBytes(two / kGenerationFileName, switching);
         },
         two.string() + ": vesk-generation: a build stopped while switching"},
        {"a file replaced", [&] { WriteBytes(two / "kav.dir", "short"); }, two.string() + ": kav.dir: 5 bytes"},
        {"marker removed", [&] { fs::remove(two / kGenerationFileName); },
         two.string() + ": vesk-generation is missing"},
    };
    const fs::path saved = dir / "saved";
    fs::copy(two, saved, fs::copy_options::recursive);
    for (const auto& c : cases) {
        c.change();
        Shelf shelf;
        std::string problem;
        EXPECT_FALSE(shelf.Open(dir.path(), problem)) << c.what;
        EXPECT_TRUE(problem.starts_with(c.problem)) << c.what << ": " << problem;
        fs::remove_all(two);
        fs::remove_all(dir / "gone");
        fs::copy(saved, two, fs::copy_options::recursive);
        ASSERT_TRUE(shelf.Open(dir.path(), problem)) << problem;
    }
}

TEST_F(ShelfOpen, AManifestThatCannotBeReadIsRefusedWithoutWaiting)
{
    const fs::path manifest = dir / kShelfManifestName;
    const std::string good = ReadBytes(manifest);
    const struct {
        const char* what;
        std::function<void()> plant;
        std::string problem;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(manifest.c_str(), 0600), 0); }, manifest.string()},
        {"a link", [&] {
             WriteBytes(dir / "elsewhere", good);
             fs::create_symlink(dir / "elsewhere", manifest);
         },
         manifest.string()},
        {"too large", [&] { WriteBytes(manifest, good + std::string(200000, '#')); }, manifest.string()},
        {"not a manifest", [&] { WriteBytes(manifest, "vesk data folder generation 1\n"); },
         manifest.string() + ": line 1: not a shelf manifest"},
    };
    for (const auto& c : cases) {
        fs::remove(manifest);
        c.plant();
        Shelf shelf;
        std::string problem;
        EXPECT_FALSE(shelf.Open(dir.path(), problem)) << c.what;
        EXPECT_TRUE(problem.starts_with(c.problem)) << c.what << ": " << problem;
    }
}

TEST_F(ShelfOpen, AMemberRebuiltAfterOpeningIsRefusedWhenOpenedNext)
{
    Shelf shelf;
    std::string problem;
    ASSERT_TRUE(shelf.Open(dir.path(), problem)) << problem;
    fs::remove_all(dir / "one");
    ASSERT_TRUE(test::MakeMarkedDataFolder(test::FirstMember(), dir / "one"));
    ShelfContents contents;
    EXPECT_FALSE(contents.Load(shelf, problem));
    EXPECT_TRUE(problem.starts_with((dir / "one").string() + ": rebuilt or replaced")) << problem;
}

TEST_F(ShelfOpen, ASplitCategoryIsOneNodeOfBothMembersWorks)
{
    Shelf shelf;
    std::string problem;
    ASSERT_TRUE(shelf.Open(dir.path(), problem)) << problem;
    ShelfContents contents;
    ASSERT_TRUE(contents.Load(shelf, problem)) << problem;
    const ShelfNode& root = contents.Root();
    ASSERT_EQ(root.children.size(), 3u); // 經, 史 (both members), 子
    const ShelfNode& history = *root.children[1];
    EXPECT_EQ(history.name, u"史");
    ASSERT_EQ(history.parts.size(), 2u);
    EXPECT_EQ(history.parts[0].member, 0u);
    EXPECT_EQ(history.parts[1].member, 1u);
    ASSERT_EQ(history.children.size(), 2u);
    EXPECT_EQ(history.children[0]->name, u"漢書");
    EXPECT_EQ(history.children[1]->name, u"後漢書");
    EXPECT_EQ(history.children[1]->parent, &history);
    // Either part's record shows the one node; a work is its member's own.
    EXPECT_EQ(contents.NodeOfRecord(0, history.parts[0].record), &history);
    EXPECT_EQ(contents.NodeOfRecord(1, 1), &history);
    EXPECT_EQ(contents.NodeOfRecord(1, 2), history.children[1].get());
    EXPECT_EQ(contents.NodeOfRecord(1, 99), nullptr);
    EXPECT_EQ(contents.NodeOfRecord(5, 1), nullptr);
    EXPECT_EQ(contents.Listing(),
              "name=經\trecord=1:1\tdocID=1:1\tdocNo=2\tcurFileName=1\n"
              "\tname=論語\trecord=1:2\tdocID=1:1\tdocNo=2\tcurFileName=1\n"
              "\t\tname=學而\trecord=1:3\tdocID=1:1\tdocNo=2\tcurFileName=1\n"
              "name=史\trecord=1:4,2:1\tdocID=1:3\tdocNo=4\tcurFileName=1\n"
              "\tname=漢書\trecord=1:5\tdocID=1:3\tdocNo=2\tcurFileName=1\n"
              "\t\tname=高帝紀\trecord=1:6\tdocID=1:3\tdocNo=2\tcurFileName=1\n"
              "\tname=後漢書\trecord=2:2\tdocID=2:1\tdocNo=2\tcurFileName=1\n"
              "\t\tname=光武帝紀\trecord=2:3\tdocID=2:1\tdocNo=2\tcurFileName=1\n"
              "name=子\trecord=3:1\tdocID=3:1\tdocNo=2\tcurFileName=3\n"
              "\tname=孟子\trecord=3:2\tdocID=3:1\tdocNo=2\tcurFileName=3\n"
              "\t\tname=梁惠王\trecord=3:3\tdocID=3:1\tdocNo=2\tcurFileName=3\n");
}

TEST_F(ShelfOpen, OnlyAdjacentMembersJoinACategory)
{
    // 史 ends member one; with 子 between, the second member's 史 stays apart.
    std::string problem;
    ASSERT_TRUE(ReorderShelf(dir.path(), {"one", "three", "two"}, problem)) << problem;
    Shelf shelf;
    ASSERT_TRUE(shelf.Open(dir.path(), problem)) << problem;
    ShelfContents contents;
    ASSERT_TRUE(contents.Load(shelf, problem)) << problem;
    ASSERT_EQ(contents.Root().children.size(), 4u);
    EXPECT_EQ(contents.Root().children[3]->name, u"史");
    EXPECT_EQ(contents.Root().children[3]->parts.size(), 1u);
}

} // namespace
} // namespace vesk
