// vesk-tool on a shelf: made and listed by `shelf`, pages and records named
// MEMBER:NUMBER answering what the member answers, check naming the member
// that is damaged.
#include "shelf/shelf_fixture.h"
#include "support/run_command.h"

#include <fstream>

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::ShellQuote;

test::CommandResult Tool(std::vector<std::string> args, bool withErrors = true)
{
    std::string command = ShellQuote((fs::path(VESK_BIN_DIR) / "vesk-tool").string());
    for (const std::string& arg : args)
        command += " " + ShellQuote(arg);
    return test::RunCommand(command + (withErrors ? " 2>&1" : " 2>/dev/null") + " </dev/null");
}

class ShelfTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::MakeMarkedDataFolder(test::FirstMember(), dir / "one"));
        ASSERT_TRUE(test::MakeMarkedDataFolder(test::SecondMember(), dir / "two"));
        ASSERT_TRUE(test::MakeMarkedDataFolder(test::ThirdMember(), dir / "three"));
        const auto made = Tool({"shelf", "make", dir.path().string(), "one", "two", "three"});
        ASSERT_EQ(made.code, 0) << made.out;
    }
    std::string Shelf() const { return "--data=" + dir.path().string(); }
    test::TempDir dir;
};

TEST_F(ShelfTool, PagesAndRecordsOfAMemberAnswerAsTheMemberDoes)
{
    const auto member = [&](const char* name) { return "--data=" + (dir / name).string(); };
    const struct {
        std::vector<std::string> shelf, member;
    } cases[] = {
        {{"page", "--id", "2:1"}, {"page", "--id", "1", member("two")}},
        {{"page", "--record=3:3", "--number", "4"}, {"page", "--record", "3", "--number", "4", member("three")}},
        {{"render", "--id", "1:2", "學"}, {"render", "--id", "2", "學", member("one")}},
    };
    for (const auto& c : cases) {
        auto args = c.shelf;
        args.push_back(Shelf());
        const auto fromShelf = Tool(args, false);
        const auto fromMember = Tool(c.member, false);
        EXPECT_EQ(fromShelf.code, 0) << args[0];
        EXPECT_EQ(fromShelf.out, fromMember.out) << args[0];
        EXPECT_FALSE(fromShelf.out.empty());
    }
    for (const char* id : {"4:1", "0:1", "2", "1:x", "2:1:3"}) {
        const auto bad = Tool({"page", "--id", id, Shelf()});
        EXPECT_EQ(bad.code, 2) << id;
        EXPECT_NE(bad.out.find("--id needs MEMBER:NUMBER on a shelf (members 1 to 3)"), std::string::npos) << bad.out;
    }
    EXPECT_EQ(Tool({"page", "--id", "2:2", Shelf()}).code, 5); // the member has pages 0 and 1
}

std::vector<std::string> Lines(const std::string& out)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < out.size()) {
        const std::size_t end = out.find('\n', start);
        lines.push_back(out.substr(start, end - start));
        start = end == std::string::npos ? out.size() : end + 1;
    }
    return lines;
}

// The lines of out, the summary line "全部で N 頁で、M 箇所でした。" taken off
// into pages and places.
std::vector<std::string> RecordLines(const std::string& out, long& pages, long& places)
{
    std::vector<std::string> lines = Lines(out);
    long p = 0, m = 0;
    if (!lines.empty() && std::sscanf(lines.back().c_str(), "全部で %ld 頁で、%ld 箇所でした。", &p, &m) == 2)
        lines.pop_back();
    pages += p;
    places += m;
    return lines;
}

TEST_F(ShelfTool, SearchAnswersWhatTheMembersAnswerRenumbered)
{
    const std::vector<std::vector<std::string>> searches = {
        {"學"}, {"學", "而"}, {"--or", "學", "王"}, {"--target", "main", "學"}, {"學而", "-時"}, {"*帝"}, {"無此字"},
    };
    const char* members[] = {"one", "two", "three"};
    for (const auto& search : searches) {
        for (const bool raw : {false, true}) {
            std::vector<std::string> args{"search"};
            if (raw)
                args.push_back("--raw");
            args.insert(args.end(), search.begin(), search.end());
            std::vector<std::string> expected;
            long pages = 0, places = 0;
            for (std::size_t m = 0; m < 3; ++m) {
                auto memberArgs = args;
                memberArgs.push_back("--data=" + (dir / members[m]).string());
                const auto answer = Tool(memberArgs, false);
                ASSERT_EQ(answer.code, 0);
                for (std::string line : RecordLines(answer.out, pages, places)) {
                    // The page id is the last field of a record, the first of a raw line.
                    const std::size_t at = raw ? 0 : line.rfind('\t') + 1;
                    line.insert(at, std::to_string(m + 1) + ":");
                    expected.push_back(line);
                }
            }
            args.push_back(Shelf());
            const auto answer = Tool(args, false);
            EXPECT_EQ(answer.code, 0);
            long shelfPages = 0, shelfPlaces = 0;
            EXPECT_EQ(RecordLines(answer.out, shelfPages, shelfPlaces), expected) << args[args.size() - 2];
            EXPECT_EQ(shelfPages, pages);
            EXPECT_EQ(shelfPlaces, places);
        }
    }
}

TEST_F(ShelfTool, KwicAnswersWhatTheMembersAnswerRenumbered)
{
    const std::vector<std::vector<std::string>> searches = {
        {"學"}, {"--or", "學", "王"}, {"--context", "2", "帝"}, {"--tsv", "學"},
    };
    const char* members[] = {"one", "two", "three"};
    for (const auto& search : searches) {
        const bool tsv = search.front() == "--tsv";
        std::vector<std::string> args{"kwic"};
        args.insert(args.end(), search.begin(), search.end());
        std::vector<std::string> expected;
        long pages = 0, places = 0, total = 0;
        for (std::size_t m = 0; m < 3; ++m) {
            auto memberArgs = args;
            memberArgs.push_back("--data=" + (dir / members[m]).string());
            const auto answer = Tool(memberArgs, false);
            ASSERT_EQ(answer.code, 0);
            auto lines = Lines(answer.out);
            if (!tsv) { // the totals line: "全部で … でした。用例 K 件。"
                const std::string last = lines.back();
                lines.pop_back();
                long p = 0, m2 = 0, k = 0;
                ASSERT_EQ(std::sscanf(last.c_str(), "全部で %ld 頁で、%ld 箇所でした。用例 %ld 件。", &p, &m2, &k), 3);
                pages += p, places += m2, total += k;
            } else if (m > 0) {
                lines.erase(lines.begin()); // one header row
            }
            for (std::string line : lines) {
                if (tsv && line.starts_with("category\t")) {
                    expected.push_back(line);
                    continue;
                }
                // The page id is the fifth field.
                std::size_t at = 0;
                for (int tab = 0; tab < 4; ++tab)
                    at = line.find('\t', at) + 1;
                line.insert(at, std::to_string(m + 1) + ":");
                expected.push_back(line);
            }
        }
        args.push_back(Shelf());
        const auto answer = Tool(args, false);
        ASSERT_EQ(answer.code, 0);
        auto lines = Lines(answer.out);
        if (!tsv) {
            EXPECT_EQ(lines.back(), "全部で " + std::to_string(pages) + " 頁で、" + std::to_string(places) +
                                        " 箇所でした。用例 " + std::to_string(total) + " 件。");
            lines.pop_back();
        }
        EXPECT_EQ(lines, expected) << search.back();
    }
}

TEST_F(ShelfTool, StatsAddUpASplitCategory)
{
    const auto stats = Tool({"stats", "--level", "2", "--tsv", "學", Shelf()});
    EXPECT_EQ(stats.code, 0);
    // 史 holds one page of 學 in each member; its works stay apart.
    const auto one = Tool({"stats", "--level", "2", "--tsv", "學", "--data=" + (dir / "one").string()}, false);
    EXPECT_NE(stats.out.find("\n史\t2\t2\t"), std::string::npos) << stats.out;
    EXPECT_NE(stats.out.find("\n史/漢書\t1\t1\t"), std::string::npos) << stats.out;
    EXPECT_NE(stats.out.find("\n史/後漢書\t1\t1\t"), std::string::npos) << stats.out;
    EXPECT_NE(one.out.find("\n史\t1\t1\t"), std::string::npos) << one.out;
    // Scoped to the split category by either member's record.
    const auto scoped = Tool({"stats", "--scope", "2:1", "學", Shelf()}, false);
    EXPECT_EQ(scoped.code, 0);
    EXPECT_TRUE(scoped.out.starts_with("史\t2\t2\t")) << scoped.out;
    EXPECT_NE(scoped.out.find("全部で 2 頁で、2 箇所でした。用例 2 件。"), std::string::npos) << scoped.out;
}

TEST_F(ShelfTool, SearchScopeNamesAMembersRecord)
{
    // 史 is record 4 of member one and record 1 of member two: either names
    // the one category over both.
    const auto first = Tool({"search", "--scope", "1:4", "學", Shelf()});
    EXPECT_EQ(first.code, 0);
    EXPECT_EQ(first.out, "史\t漢書\t高帝紀\t2\t1\t1:3\n史\t後漢書\t光武帝紀\t2\t1\t2:1\n"
                         "全部で 2 頁で、2 箇所でした。\n");
    EXPECT_EQ(Tool({"search", "--scope", "2:1", "學", Shelf()}).out, first.out);
    EXPECT_EQ(Tool({"search", "--scope", "3", "學", Shelf()}).code, 2);
    EXPECT_EQ(Tool({"search", "--scope", "2:9", "學", Shelf()}).code, 5);
    EXPECT_EQ(Tool({"search", "a", Shelf()}).code, 3);
}

TEST_F(ShelfTool, ContentsListTheMergedTree)
{
    const auto listed = Tool({"contents", Shelf()});
    EXPECT_EQ(listed.code, 0);
    EXPECT_NE(listed.out.find("name=史\trecord=1:4,2:1\tdocID=1:3\tdocNo=4"), std::string::npos) << listed.out;
}

TEST_F(ShelfTool, CheckNamesTheDamagedMemberAndReadersRefuseTheShelf)
{
    EXPECT_EQ(Tool({"check", Shelf()}).code, 0);
    // A data folder left off the shelf is named, not counted as damage.
    ASSERT_TRUE(test::MakeMarkedDataFolder(test::ThirdMember(), dir / "spare"));
    const auto noted = Tool({"check", Shelf()});
    EXPECT_EQ(noted.code, 0);
    EXPECT_NE(noted.out.find((dir / "spare").string() + ": a data folder inside the shelf but not on it"),
              std::string::npos)
        << noted.out;
    const fs::path two = dir / "two";
    { std::ofstream(two / "Index-fl.cnt", std::ios::binary | std::ios::app) << "x"; }
    const auto checked = Tool({"check", Shelf()}, false);
    EXPECT_EQ(checked.code, 1);
    EXPECT_NE(checked.out.find(two.string() + ": Index-fl.cnt: "), std::string::npos) << checked.out;
    EXPECT_NE(checked.out.find("member 3: " + (dir / "three").string() + "\nsound: "), std::string::npos)
        << checked.out;
    const auto read = Tool({"contents", Shelf()});
    EXPECT_EQ(read.code, 4);
    EXPECT_NE(read.out.find(two.string() + ": Index-fl.cnt: "), std::string::npos) << read.out;
}

TEST_F(ShelfTool, ShelfListNamesEachMembersState)
{
    const auto listed = Tool({"shelf", "list", dir.path().string()});
    EXPECT_EQ(listed.code, 0);
    EXPECT_NE(listed.out.find("1\tone\t"), std::string::npos);
    EXPECT_NE(listed.out.find("\tok\n3\tthree\t"), std::string::npos) << listed.out;
    fs::remove_all(dir / "three");
    const auto missing = Tool({"shelf", "list", dir.path().string()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.out.find("the member folder is missing"), std::string::npos) << missing.out;
    EXPECT_EQ(Tool({"shelf", "reorder", dir.path().string()}).code, 2);
}

} // namespace
} // namespace vesk

namespace vesk {
namespace {

test::CommandResult Build(std::vector<std::string> args)
{
    std::string command = test::ShellQuote((std::filesystem::path(VESK_BIN_DIR) / "vesk-build").string());
    for (const std::string& arg : args)
        command += " " + test::ShellQuote(arg);
    return test::RunCommand(command + " 2>&1 </dev/null");
}

TEST(ShelfBuild, OneMemberFromEachSourceFolderInNameOrder)
{
    test::TempDir sources, out;
    test::WriteSourceFolder(test::SecondMember(), sources / "b-later");
    test::WriteSourceFolder(test::FirstMember(), sources / "a-first");
    const auto built = Build({"--quiet", "--shelf", sources.path().string(), (out / "shelf").string()});
    ASSERT_EQ(built.code, 0) << built.out;
    const auto listed = Tool({"shelf", "list", (out / "shelf").string()});
    EXPECT_EQ(listed.code, 0);
    EXPECT_TRUE(listed.out.starts_with("1\ta-first\t")) << listed.out;
    EXPECT_NE(listed.out.find("\n2\tb-later\t"), std::string::npos) << listed.out;
    // The category continued in the second member is one node.
    const auto contents = Tool({"contents", "--data", (out / "shelf").string()});
    EXPECT_NE(contents.out.find("name=史\trecord=1:4,2:1"), std::string::npos) << contents.out;

    // Built again only with --force, which records the new builds.
    EXPECT_EQ(Build({"--quiet", "--shelf", sources.path().string(), (out / "shelf").string()}).code, 2);
    EXPECT_EQ(Build({"--quiet", "--shelf", "--force", sources.path().string(), (out / "shelf").string()}).code, 0);
    EXPECT_EQ(Tool({"check", "--data", (out / "shelf").string()}).code, 0);

    // A source folder whose name cannot be a member's is named, nothing built.
    test::WriteSourceFolder(test::ThirdMember(), sources / "c with space");
    const auto refused = Build({"--quiet", "--shelf", sources.path().string(), (out / "other").string()});
    EXPECT_EQ(refused.code, 2);
    EXPECT_NE(refused.out.find("c with space: not a member name"), std::string::npos) << refused.out;
    EXPECT_FALSE(std::filesystem::exists(out / "other" / "a-first"));
}

} // namespace
} // namespace vesk
