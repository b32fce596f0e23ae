// The concordance of a shelf's results: every member searched again as the
// pane searched it (for the distribution's pages and places), the
// distribution over the merged contents, and each record's occurrences read
// from its own member. A member refused or changed since the shelf opened
// ends the run with its folder named.
#include "concordance/distribution.h"
#include "engine/index.h"
#include "engine/report.h"
#include "query/search_pipeline.h"
#include "shelf/shelf.h"
#include "shelf/shelf_contents.h"
#include "shelf/shelf_distribution.h"
#include "window/concordance_run.h"
#include "window/concordance_worker.h"

#include <memory>
#include <thread>
#include <vector>

namespace vesk {

using concordance_run::IndexTypeOfTarget;
using concordance_run::SharedLayerSizes;
using concordance_run::TypedKeyword;

void ConcordanceWorker::RunShelf()
{
    const ThreadReports reports;
    Shelf shelf;
    ShelfContents contents;
    std::string problem;
    if (!shelf.Open(m_request.dataFolder, problem) || !contents.Load(shelf, problem)) {
        m_callbacks.finished(false, problem);
        return;
    }
    SearchRequest search;
    search.keyword = TypedKeyword(m_request);
    search.useOr = m_request.useOr;
    search.useVariants = m_request.useVariants;
    search.scope = SearchScope::PagesOnly();
    std::vector<std::unique_ptr<CIndex>> opened;
    std::vector<const CIndex*> indexes;
    for (const ShelfMember& member : shelf.Members()) {
        if (m_cancelled) {
            m_callbacks.finished(false, {});
            return;
        }
        auto index = std::make_unique<CIndex>();
        const auto open = [&](std::string_view) {
            return index->Open(member.folder, "Index", IndexTypeOfTarget(m_request.target)) == 1;
        };
        if (!OpenShelfMember(member, open, problem)) {
            m_callbacks.finished(false, problem);
            return;
        }
        Search(*index, nullptr, search);
        indexes.push_back(index.get());
        opened.push_back(std::move(index));
    }
    std::thread distribution([&] {
        const ThreadReports distributionReports;
        SendShelfDistribution(shelf, contents, indexes);
    });
    const bool completed = StreamRows(indexes);
    distribution.join();
    m_callbacks.finished(completed && !m_cancelled, {});
}

void ConcordanceWorker::SendShelfDistribution(const Shelf& shelf, const ShelfContents& contents,
                                              std::span<const CIndex* const> indexes)
{
    const std::size_t count = shelf.MemberCount();
    // Page stores of their own: the rows' thread reads pages meanwhile.
    std::vector<std::unique_ptr<CFileList>> pages;
    std::vector<std::shared_ptr<const LayerSizes>> sizes;
    std::vector<PageTally> found;
    std::vector<DistributionQuery> queries(count);
    found.reserve(count);
    for (std::size_t member = 0; member < count; ++member) {
        pages.push_back(std::make_unique<CFileList>());
        pages.back()->Open(shelf.Member(member).folder, "Index");
        sizes.push_back(SharedLayerSizes(shelf.Member(member).folder, *pages.back(), m_cancelled));
        if (m_cancelled)
            return;
        found.emplace_back(indexes[member]->m_arrPages, indexes[member]->m_arrCounts);
        queries[member].found = &found.back();
        queries[member].sizes = sizes.back().get();
        queries[member].target = m_request.target;
    }
    std::vector<const DistributionQuery*> queryOfMember;
    for (const DistributionQuery& query : queries)
        queryOfMember.push_back(&query);
    std::vector<DistributionEntry> entries;
    for (const ShelfDistributionRow& row : DistributeShelf(contents.Root(), queryOfMember)) {
        // A shelf's node is no record of one contents file: no scope search
        // from it, and no page range to count the listed pages in.
        DistributionEntry entry;
        entry.name = row.node->name;
        entry.level = row.node->level;
        entry.pages = row.pages;
        entry.places = row.places;
        entry.characters = row.characters;
        entry.rate = row.Rate();
        entries.push_back(std::move(entry));
    }
    m_callbacks.distribution(std::move(entries));
}

} // namespace vesk
