// Making and changing a shelf: members in the order asked, each recorded
// with its build; what cannot be a member is refused and the manifest left
// as it was.
#include "shelf/shelf.h"
#include "shelf/shelf_edit.h"
#include "shelf/shelf_fixture.h"
#include "support/file_bytes.h"

#include <fstream>
#include <iterator>

namespace vesk {
namespace {

using vesk::test::ReadBytes;

namespace fs = std::filesystem;

std::vector<std::string> MemberNames(const fs::path& shelf)
{
    ShelfManifest manifest;
    std::string problem;
    EXPECT_TRUE(ReadShelfManifest(shelf, manifest, problem)) << problem;
    std::vector<std::string> names;
    for (const auto& member : manifest.members)
        names.push_back(member.name);
    return names;
}


using ShelfEdit = test::ShelfFixture;

TEST_F(ShelfEdit, AddRemoveReorderKeepTheOrderAsked)
{
    std::string problem;
    ASSERT_TRUE(RemoveShelfMembers(dir.path(), {"two"}, problem)) << problem;
    EXPECT_EQ(MemberNames(dir.path()), (std::vector<std::string>{"one", "three"}));
    // A path to the member folder names it as well as its name does.
    ASSERT_TRUE(AddShelfMembers(dir.path(), {(dir / "two").string() + "/"}, 1, problem)) << problem;
    EXPECT_EQ(MemberNames(dir.path()), (std::vector<std::string>{"one", "two", "three"}));
    ASSERT_TRUE(ReorderShelf(dir.path(), {"three", "one", "two"}, problem)) << problem;
    EXPECT_EQ(MemberNames(dir.path()), (std::vector<std::string>{"three", "one", "two"}));
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos) << entry.path();
}

TEST_F(ShelfEdit, WhatCannotBeAMemberIsRefusedAndTheManifestStays)
{
    test::TempDir outside;
    ASSERT_TRUE(test::MakeMarkedDataFolder(test::ThirdMember(), outside / "four"));
    ASSERT_TRUE(test::MakeDataFolder(test::ThirdMember(), dir / "unmarked"));
    fs::create_directory(dir / "empty");
    const std::string before = ReadBytes(dir / kShelfManifestName);
    const struct {
        const char* what;
        std::function<bool(std::string&)> edit;
        std::string problem;
    } cases[] = {
        {"outside", [&](std::string& p) { return AddShelfMembers(dir.path(), {(outside / "four").string()}, {}, p); },
         (outside / "four").string() + ": a member must be a folder directly inside the shelf"},
        {"not data", [&](std::string& p) { return AddShelfMembers(dir.path(), {"empty"}, {}, p); },
         (dir / "empty").string() + ": not a data folder inside the shelf"},
        {"no marker", [&](std::string& p) { return AddShelfMembers(dir.path(), {"unmarked"}, {}, p); },
         (dir / "unmarked").string() + ": has no generation marker to record"},
        {"twice", [&](std::string& p) { return AddShelfMembers(dir.path(), {"one"}, {}, p); },
         "one: on the shelf already"},
        {"last", [&](std::string& p) { return RemoveShelfMembers(dir.path(), {"one", "two", "three"}, p); },
         "a shelf keeps at least one member"},
        {"partial order", [&](std::string& p) { return ReorderShelf(dir.path(), {"two", "one"}, p); },
         "the new order must name every member once"},
        {"again", [&](std::string& p) { return MakeShelf(dir.path(), {"one"}, p); },
         (dir / kShelfManifestName).string() + ": the shelf exists already"},
        {"data folder", [&](std::string& p) { return MakeShelf(dir / "one", {"x"}, p); },
         (dir / "one").string() + ": a data folder cannot also be a shelf"},
    };
    for (const auto& c : cases) {
        std::string problem;
        EXPECT_FALSE(c.edit(problem)) << c.what;
        EXPECT_TRUE(problem.starts_with(c.problem)) << c.what << ": " << problem;
        EXPECT_EQ(ReadBytes(dir / kShelfManifestName), before) << c.what;
    }
}

TEST_F(ShelfEdit, RenewAcceptsARebuiltMember)
{
    fs::remove_all(dir / "two");
    ASSERT_TRUE(test::MakeMarkedDataFolder(test::SecondMember(), dir / "two"));
    Shelf shelf;
    std::string problem;
    EXPECT_FALSE(shelf.Open(dir.path(), problem));
    ASSERT_TRUE(RenewShelfMembers(dir.path(), {"two"}, problem)) << problem;
    EXPECT_TRUE(shelf.Open(dir.path(), problem)) << problem;
}

} // namespace
} // namespace vesk
