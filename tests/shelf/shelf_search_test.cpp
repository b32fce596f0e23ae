// A shelf's search answers what its members answer one by one: the whole
// shelf is each member's records in turn, a category split over members is
// both parts by page number; refusals, changed members and cancelling stop
// the search as a whole.
#include "shelf/shelf_search.h"
#include "shelf/shelf_fixture.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;

struct Row {
    std::size_t member;
    std::uint32_t page, count, pageNo;
    std::u16string volume;
    bool operator==(const Row&) const = default;
};

std::vector<Row> Rows(const ShelfSearchOutcome& outcome)
{
    std::vector<Row> rows;
    for (const ShelfRecordRef& ref : outcome.records) {
        const SearchNodeTag& r = outcome.Record(ref);
        rows.push_back({outcome.MemberOf(ref), r.nPageID, r.nCount, r.nPageNo, r.strVolume});
    }
    return rows;
}

// The member's own records for request in scope, as a single folder lists them.
std::vector<Row> MemberRows(const fs::path& folder, std::size_t member, SearchRequest request, SearchScope scope)
{
    FolderSearch search;
    request.scope = scope;
    const SearchOutcome outcome = search.Run(folder, request);
    EXPECT_EQ(outcome.status, SearchStatus::Done);
    std::vector<Row> rows;
    for (const SearchNodeTag& r : outcome.records)
        rows.push_back({member, r.nPageID, r.nCount, r.nPageNo, r.strVolume});
    return rows;
}

class ShelfSearchTest : public test::ShelfFixture {
protected:
    void SetUp() override
    {
        test::ShelfFixture::SetUp();
        std::string problem;
        ASSERT_TRUE(shelf.Open(dir.path(), problem)) << problem;
        ASSERT_TRUE(contents.Load(shelf, problem)) << problem;
    }
    Shelf shelf;
    ShelfContents contents;
};

TEST_F(ShelfSearchTest, TheWholeShelfIsEachMembersRecordsInTurn)
{
    const char16_t* keywords[] = {u"學", u"學 而", u"王", u"學而 -時", u"孟子 學", u"*帝"};
    const char* members[] = {"one", "two", "three"};
    for (const bool useOr : {false, true}) {
        for (std::size_t k = 0; k < std::size(keywords); ++k) {
            const char16_t* keyword = keywords[k];
            SearchRequest request{.keyword = keyword, .useOr = useOr};
            std::vector<Row> expected;
            for (std::size_t m = 0; m < 3; ++m) {
                const auto rows = MemberRows(dir / members[m], m, request, SearchScope::AllCategories());
                expected.insert(expected.end(), rows.begin(), rows.end());
            }
            for (const std::size_t workers : {1u, 3u}) {
                ShelfSearch search(shelf);
                const ShelfSearchOutcome outcome = search.Run({.search = request}, nullptr, workers);
                ASSERT_EQ(outcome.status, ShelfSearchStatus::Done);
                EXPECT_EQ(Rows(outcome), expected) << "keyword " << k << (useOr ? " or" : " and");
                std::int64_t places = 0;
                for (const Row& row : expected)
                    places += row.count;
                EXPECT_EQ(outcome.places, places);
            }
        }
    }
}

TEST_F(ShelfSearchTest, ASplitCategoryListsBothPartsByPageNumber)
{
    const ShelfNode& history = *contents.Root().children[1];
    ASSERT_EQ(history.parts.size(), 2u);
    ShelfSearch search(shelf);
    const ShelfSearchOutcome outcome = search.Run({.search = {.keyword = u"學"}, .scope = &history});
    ASSERT_EQ(outcome.status, ShelfSearchStatus::Done);
    // 學 is on page 2 of 高帝紀 (member one) and page 2 of 光武帝紀 (member
    // two): equal page numbers keep the members' order. Pages of 經 and 子
    // lie outside the scope.
    EXPECT_EQ(Rows(outcome), (std::vector<Row>{{0, 3, 1, 2, u"高帝紀"}, {1, 1, 1, 2, u"光武帝紀"}}));
    ASSERT_EQ(outcome.members.size(), 2u);
    EXPECT_EQ(outcome.markedKeyword, u"學");

    // A work of the split category searches its own member only.
    const ShelfNode& later = *history.children[1];
    const ShelfSearchOutcome work = search.Run({.search = {.keyword = u"學"}, .scope = &later});
    EXPECT_EQ(Rows(work), (std::vector<Row>{{1, 1, 1, 2, u"光武帝紀"}}));
    EXPECT_EQ(work.members.size(), 1u);
}

TEST_F(ShelfSearchTest, ARefusedKeywordOpensNoMember)
{
    fs::remove_all(dir / "two"); // would be refused if it were opened
    ShelfSearch search(shelf);
    const ShelfSearchOutcome outcome = search.Run({.search = {.keyword = u"a"}});
    EXPECT_EQ(outcome.status, ShelfSearchStatus::Refused);
    ASSERT_TRUE(outcome.refusal);
    EXPECT_EQ(outcome.refusal->kind, KeywordRefusalKind::Rejected);
}

TEST_F(ShelfSearchTest, AMemberRebuiltSinceOpeningFailsTheWholeSearch)
{
    fs::remove_all(dir / "three");
    ASSERT_TRUE(test::MakeMarkedDataFolder(test::ThirdMember(), dir / "three"));
    ShelfSearch search(shelf);
    const ShelfSearchOutcome outcome = search.Run({.search = {.keyword = u"學"}});
    EXPECT_EQ(outcome.status, ShelfSearchStatus::MemberFailed);
    EXPECT_TRUE(outcome.problem.starts_with((dir / "three").string() + ": rebuilt or replaced")) << outcome.problem;
    EXPECT_TRUE(outcome.records.empty());
}

TEST_F(ShelfSearchTest, ACancelledSearchHoldsNoRecords)
{
    const std::atomic<bool> cancel{true};
    ShelfSearch search(shelf);
    const ShelfSearchOutcome outcome = search.Run({.search = {.keyword = u"學"}}, &cancel);
    EXPECT_EQ(outcome.status, ShelfSearchStatus::Cancelled);
    EXPECT_TRUE(outcome.records.empty());
    EXPECT_TRUE(outcome.members.empty());
}

} // namespace
} // namespace vesk
