#include "query/search_pipeline.h"

#include "results/results.h"

#include <algorithm>
#include <numeric>

namespace vesk {
namespace {

// The keyword read and checked; a refusal goes into outcome.
KeywordQuery Prepare(const SearchRequest& request, SearchOutcome& outcome)
{
    KeywordQuery query = PrepareKeywordQuery(request.keyword);
    outcome.find = query.find;
    outcome.excluded = query.exclude;
    if (query.refusal) {
        outcome.status = SearchStatus::Refused;
        outcome.refusal = query.refusal;
    }
    return query;
}

// The search after the keyword was prepared and accepted.
void RunPrepared(CIndex& index, const KeywordQuery& query, const SearchRequest& request, SearchOutcome& outcome)
{
    outcome.markedKeyword =
        RunKeywordQuery(index, query, {.useOr = request.useOr, .useVariants = request.useVariants, .copyResults = false})
            .keyword;
    outcome.pages = index.m_arrPages;
    outcome.counts = index.m_arrCounts;
}

// The records of the outcome's pages in the request's scope.
void ListRecords(const ContentsModel& contents, const SearchRequest& request, SearchOutcome& outcome)
{
    switch (request.scope.kind) {
    case SearchScope::Kind::PagesOnly:
        return;
    case SearchScope::Kind::AllCategories: {
        outcome.scopeNode = contents.m_pRootNode.get();
        outcome.records = RecordsOfAllCategories(contents, outcome.pages, outcome.counts);
        std::uint32_t places = 0;
        for (const SearchNodeTag& record : outcome.records)
            places += record.nCount;
        outcome.places = static_cast<std::int32_t>(places);
        return;
    }
    case SearchScope::Kind::WholeCorpus:
        outcome.scopeNode = contents.m_pRootNode.get();
        outcome.places = BuildResultsInCategories(AllCategories(*contents.m_pRootNode), outcome.pages,
                                                  outcome.counts, outcome.records);
        return;
    case SearchScope::Kind::Record:
    case SearchScope::Kind::Node:
        outcome.scopeNode = request.scope.kind == SearchScope::Kind::Node
                                ? request.scope.node
                                : ScopeNodeOfRecord(contents, request.scope.record);
        if (!outcome.scopeNode) {
            outcome.status = SearchStatus::NoRecord;
            return;
        }
        outcome.places = BuildResults(outcome.scopeNode, outcome.pages, outcome.counts, outcome.records);
        return;
    }
}

} // namespace

const ContentsNodeTag* ScopeNodeOfRecord(const ContentsModel& contents, std::size_t slot)
{
    if (!contents.NodeOfRecord(slot))
        return nullptr;
    return FindRecordNode(contents.m_pRootNode.get(), contents.Record(slot));
}

std::vector<SearchNodeTag> RecordsOfAllCategories(const ContentsModel& contents,
                                                  std::span<const std::uint32_t> pages,
                                                  std::span<const std::uint32_t> counts)
{
    const std::size_t found = std::min(pages.size(), counts.size());
    std::vector<std::size_t> order(found);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return pages[a] < pages[b]; });
    std::vector<SearchNodeTag> records;
    records.reserve(order.size());
    for (std::size_t i : order) {
        const std::uint32_t page = pages[i];
        const std::uint32_t count = counts[i];
        const ContentsNodeTag* category = nullptr;
        for (const auto& node : contents.m_pRootNode->children) {
            if (node->ContainsPage(page + 1)) {
                category = node.get();
                break;
            }
        }
        if (category) {
            records.push_back(MakeResultRecord(*category, page, count));
        } else {
            SearchNodeTag record;
            record.nPageID = page;
            record.nCount = count;
            records.push_back(record);
        }
    }
    return records;
}

SearchOutcome Search(CIndex& index, const ContentsModel* contents, const SearchRequest& request)
{
    SearchOutcome outcome;
    const KeywordQuery query = Prepare(request, outcome);
    if (outcome.refusal)
        return outcome;
    RunPrepared(index, query, request, outcome);
    if (request.scope.kind == SearchScope::Kind::PagesOnly)
        return outcome;
    if (!contents) {
        outcome.status = SearchStatus::NoContents;
        return outcome;
    }
    ListRecords(*contents, request, outcome);
    return outcome;
}

SearchOutcome FolderSearch::Run(const std::filesystem::path& folder, const SearchRequest& request)
{
    SearchOutcome outcome;
    const KeywordQuery query = Prepare(request, outcome);
    if (outcome.refusal)
        return outcome;
    if (!m_index.Open(folder, "Index", request.layer)) {
        outcome.status = SearchStatus::NoIndex;
        return outcome;
    }
    RunPrepared(m_index, query, request, outcome);
    if (request.scope.kind == SearchScope::Kind::PagesOnly)
        return outcome;
    if (!m_contents.LoadContents(folder)) {
        outcome.status = SearchStatus::NoContents;
        return outcome;
    }
    ListRecords(m_contents, request, outcome);
    return outcome;
}

} // namespace vesk
