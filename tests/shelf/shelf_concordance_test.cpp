// The concordance over a shelf: each record's occurrences read from its own
// member as the member alone reads them, and the distribution per node of
// the merged contents (a split category's figures added up).
#include "concordance/layer_sizes.h"
#include "shelf/shelf_distribution.h"
#include "shelf/shelf_fixture.h"
#include "shelf/shelf_occurrences.h"

#include <map>

namespace vesk {
namespace {

namespace fs = std::filesystem;

struct Seen {
    std::size_t member;
    std::uint32_t page;
    std::int32_t anchor;
    std::string left, match, right;
    bool operator==(const Seen&) const = default;
};

class ShelfConcordance : public test::ShelfFixture {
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
    const char* names[3] = {"one", "two", "three"};
};

TEST_F(ShelfConcordance, OccurrencesAreEachMembersOwn)
{
    for (const char16_t* keyword : {u"學", u"王 學", u"帝"}) {
        ShelfSearch search(shelf);
        const ShelfSearchOutcome outcome = search.Run({.search = {.keyword = keyword, .useOr = true}});
        ASSERT_EQ(outcome.status, ShelfSearchStatus::Done);
        const ConcordanceQuery query{.keyword = outcome.markedKeyword, .contextChars = 3};
        std::vector<Seen> fromShelf;
        ASSERT_TRUE(StreamShelfOccurrences(search, outcome, query,
                                           [&](const ShelfRecordRef& ref, std::span<const Occurrence> rows) {
                                               for (const Occurrence& row : rows)
                                                   fromShelf.push_back({outcome.MemberOf(ref), row.pageId,
                                                                        row.anchor, row.left, row.match, row.right});
                                               return true;
                                           }));
        std::vector<Seen> expected;
        for (std::size_t m = 0; m < 3; ++m) {
            FolderSearch member;
            const SearchOutcome alone = member.Run(dir / names[m], {.keyword = keyword, .useOr = true});
            std::vector<std::uint32_t> pages;
            for (const SearchNodeTag& record : alone.records)
                pages.push_back(record.nPageID);
            StreamOccurrences(member.Index(), pages, query, [&](std::uint32_t, std::span<const Occurrence> rows) {
                for (const Occurrence& row : rows)
                    expected.push_back({m, row.pageId, row.anchor, row.left, row.match, row.right});
                return true;
            });
        }
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(fromShelf, expected);
    }
}

TEST_F(ShelfConcordance, DistributionAddsUpASplitCategory)
{
    ShelfSearch search(shelf);
    const ShelfSearchOutcome outcome = search.Run({.search = {.keyword = u"學"}});
    ASSERT_EQ(outcome.status, ShelfSearchStatus::Done);
    std::vector<std::unique_ptr<PageTally>> tallies(3);
    std::vector<LayerSizes> sizes(3);
    std::vector<DistributionQuery> queries(3);
    std::vector<const DistributionQuery*> byMember(3, nullptr);
    // Expected: the members' own rows, a path met again added to its first row.
    std::vector<std::pair<std::string, DistributionRow>> expected;
    for (const ShelfMemberOutcome& member : outcome.members) {
        const std::size_t m = member.member;
        tallies[m] = std::make_unique<PageTally>(member.outcome.pages, member.outcome.counts);
        ASSERT_TRUE(sizes[m].Compute(search.Member(m).Index().FileList()));
        queries[m] = {.found = tallies[m].get(), .sizes = &sizes[m], .target = kTargetWhole};
        byMember[m] = &queries[m];
        for (const DistributionRow& row : Distribute(*search.Member(m).Contents().m_pRootNode, queries[m])) {
            const std::string path = NodePath(*row.node);
            auto same = std::find_if(expected.begin(), expected.end(), [&](const auto& e) { return e.first == path; });
            if (same == expected.end()) {
                expected.emplace_back(path, row);
            } else {
                same->second.pages += row.pages;
                same->second.places += row.places;
                same->second.characters += row.characters;
            }
        }
    }
    const auto rows = DistributeShelf(contents.Root(), byMember);
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(ShelfNodePath(*rows[i].node), expected[i].first);
        EXPECT_EQ(rows[i].pages, expected[i].second.pages) << expected[i].first;
        EXPECT_EQ(rows[i].places, expected[i].second.places) << expected[i].first;
        EXPECT_EQ(rows[i].characters, expected[i].second.characters) << expected[i].first;
    }
    const auto history = std::find_if(rows.begin(), rows.end(),
                                      [](const ShelfDistributionRow& r) { return ShelfNodePath(*r.node) == "史"; });
    ASSERT_NE(history, rows.end());
    EXPECT_EQ(history->pages, 2u); // one page in each member
}

} // namespace
} // namespace vesk
