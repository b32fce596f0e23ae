// The search from a typed keyword to records: scopes, refusals that open
// nothing, excluded terms, and the engine's arrays read in place.
#include "query/search_pipeline.h"
#include "support/data_folder.h"
#include "support/search_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesk {
namespace {

using test::Hits;

// Page ids: 0 學而時習之, 1 有朋自遠方來, 2 為政以德, 3 學而 (經 / 論語), 4 學而不厭 (史 / 史記).
// Record slots: 1 經, 2 論語, 3 學而, 4 為政, 5 史, 6 史記, 7 本紀.
class SearchPipelineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new test::TempDir;
        ASSERT_TRUE(test::MakeDataFolder(test::CorpusBuilder()
                                             .Category("經")
                                             .Work("論語")
                                             .Volume("學而", {"學而時習之", "有朋自遠方來"})
                                             .Volume("為政", {"為政以德", "學而"})
                                             .Category("史")
                                             .Work("史記")
                                             .Volume("本紀", {"學而不厭"})
                                             .Take(),
                                         s_dir->path()));
    }
    static void TearDownTestSuite() { delete s_dir; }
    static const std::filesystem::path& Folder() { return s_dir->path(); }

    static SearchRequest Request(std::u16string keyword, SearchScope scope = SearchScope::AllCategories())
    {
        SearchRequest request;
        request.keyword = std::move(keyword);
        request.scope = scope;
        return request;
    }

    static test::TempDir* s_dir;
};

test::TempDir* SearchPipelineTest::s_dir = nullptr;

Hits HitsOf(const std::vector<SearchNodeTag>& records)
{
    Hits hits;
    for (const SearchNodeTag& record : records)
        hits.emplace_back(record.nPageID, record.nCount);
    return hits;
}

TEST_F(SearchPipelineTest, ScopesListThePagesInsideThem)
{
    struct Case {
        SearchScope scope;
        Hits records;
        std::vector<std::u16string> categories;
    };
    const Case cases[] = {
        {SearchScope::AllCategories(), {{0, 1}, {3, 1}, {4, 1}}, {u"經", u"經", u"史"}},
        // By page number within the volume, as the result list orders a scope.
        {SearchScope::WholeCorpus(), {{0, 1}, {4, 1}, {3, 1}}, {u"經", u"史", u"經"}},
        {SearchScope::OfRecord(1), {{0, 1}, {3, 1}}, {u"經", u"經"}},
        {SearchScope::OfRecord(4), {{3, 1}}, {u"經"}},
        {SearchScope::OfRecord(7), {{4, 1}}, {u"史"}},
    };
    FolderSearch search;
    for (const Case& c : cases) {
        SCOPED_TRACE("record " + std::to_string(c.scope.record));
        const SearchOutcome outcome = search.Run(Folder(), Request(u"學", c.scope));
        ASSERT_EQ(outcome.status, SearchStatus::Done);
        EXPECT_EQ(HitsOf(outcome.records), c.records);
        EXPECT_EQ(outcome.places, static_cast<std::int32_t>(c.records.size()));
        ASSERT_EQ(outcome.records.size(), c.categories.size());
        for (std::size_t i = 0; i < c.categories.size(); ++i)
            EXPECT_EQ(outcome.records[i].strCategory, c.categories[i]);
        ASSERT_NE(outcome.scopeNode, nullptr);
        // Whatever the scope, the engine's answer is the whole corpus's.
        EXPECT_EQ(outcome.pages.size(), 3u);
    }
}

TEST_F(SearchPipelineTest, TheEnginesArraysAreReadInPlace)
{
    FolderSearch search;
    const SearchOutcome outcome = search.Run(Folder(), Request(u"學而", SearchScope::PagesOnly()));
    ASSERT_EQ(outcome.status, SearchStatus::Done);
    EXPECT_EQ(outcome.pages.data(), search.Index().m_arrPages.data());
    EXPECT_EQ(outcome.counts.data(), search.Index().m_arrCounts.data());
    EXPECT_EQ(outcome.pages.size(), 3u);
    EXPECT_TRUE(outcome.records.empty());
    EXPECT_EQ(outcome.markedKeyword, u"學而");
}

TEST_F(SearchPipelineTest, ExcludedTermsAreDroppedAndNotMarked)
{
    FolderSearch search;
    const SearchOutcome outcome = search.Run(Folder(), Request(u"學\u3000-不 而"));
    ASSERT_EQ(outcome.status, SearchStatus::Done);
    EXPECT_EQ(HitsOf(outcome.records), (Hits{{0, 2}, {3, 2}}));
    EXPECT_EQ(outcome.markedKeyword, u"學\u3000而");
    EXPECT_EQ(outcome.excluded, u"不");
}

TEST_F(SearchPipelineTest, ARefusedKeywordOpensAndSearchesNothing)
{
    // A folder that does not exist: a refused keyword never gets as far as opening it.
    const test::ReportCapture reports;
    FolderSearch search;
    for (const std::u16string keyword : {u"abc", u"U+41", u"-學", u"學 -", u" \u3000"}) {
        const SearchOutcome outcome = search.Run(Folder() / "missing", Request(keyword));
        EXPECT_EQ(outcome.status, SearchStatus::Refused);
        EXPECT_TRUE(outcome.refusal.has_value());
        EXPECT_FALSE(search.Index().IsOpen());
    }
    EXPECT_TRUE(reports.messages.empty());

    // On an open index a refusal leaves the last search's results as they were.
    CIndex index;
    ASSERT_EQ(index.Open(Folder(), "Index", kIndexWhole), 1);
    const Hits before = test::Search(index, u"學");
    const SearchOutcome outcome = Search(index, nullptr, Request(u"學a"));
    EXPECT_EQ(outcome.refusal->kind, KeywordRefusalKind::Rejected);
    EXPECT_EQ(outcome.refusal->unit, u'a');
    EXPECT_EQ(test::ResultHits(index), before);
}

TEST_F(SearchPipelineTest, WhatCannotBeOpenedOrFoundIsToldApart)
{
    const test::ReportCapture reports;
    FolderSearch search;
    EXPECT_EQ(search.Run(Folder() / "missing", Request(u"學")).status, SearchStatus::NoIndex);
    EXPECT_EQ(reports.messages.size(), 1u);

    for (const std::size_t slot : {std::size_t{0}, std::size_t{8}, kContentsSlots}) {
        const SearchOutcome outcome = search.Run(Folder(), Request(u"學", SearchScope::OfRecord(slot)));
        EXPECT_EQ(outcome.status, SearchStatus::NoRecord);
        EXPECT_TRUE(outcome.records.empty());
        EXPECT_EQ(outcome.pages.size(), 3u); // searched all the same
    }

    // The contents are read only when records are asked for.
    test::TempDir copy;
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
        if (entry.path().filename() != "kav.dir")
            std::filesystem::copy(entry.path(), copy.path() / entry.path().filename());
    EXPECT_EQ(search.Run(copy.path(), Request(u"學", SearchScope::PagesOnly())).status, SearchStatus::Done);
    EXPECT_EQ(search.Run(copy.path(), Request(u"學")).status, SearchStatus::NoContents);
}

} // namespace
} // namespace vesk
