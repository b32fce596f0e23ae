#include "window/concordance_worker.h"
#include "window/concordance_run.h"

#include "concordance/distribution.h"
#include "concordance/layer_sizes.h"
#include "engine/index.h"
#include "contents/contents_model.h"
#include "engine/report.h"
#include "query/search_pipeline.h"
#include "shelf/shelf.h"
#include "textstore/keyword_lexicon.h"

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace vesk {
namespace concordance_run {

int IndexTypeOfTarget(std::int32_t target)
{
    if (target == kTargetMain)
        return kIndexMain;
    if (target == kTargetAnnotations)
        return kIndexAnnotations;
    return kIndexWhole;
}

// The characters per layer of a data folder, worked out at the first use in
// this run and kept: every window after the first has them at once.
std::shared_ptr<const LayerSizes> SharedLayerSizes(const std::filesystem::path& folder, const CFileList& pages,
                                                   const std::atomic<bool>& cancelled)
{
    static std::mutex mutex;
    static std::map<std::filesystem::path, std::shared_ptr<const LayerSizes>> kept;
    const std::lock_guard lock(mutex);
    if (const auto found = kept.find(folder); found != kept.end())
        return found->second;
    auto sizes = std::make_shared<LayerSizes>();
    if (!sizes->Compute(pages, [&] { return !cancelled.load(); }))
        return nullptr;
    kept[folder] = sizes;
    return sizes;
}

// The keyword as typed that gives the pane's search again: its terms to find
// (U+3000 between them, as the engine left them) and each excluded term
// after a "-".
std::u16string TypedKeyword(const ConcordanceRequest& request)
{
    std::u16string typed = request.keyword;
    for (const std::u16string_view term : SplitTerms(request.excluded)) {
        typed += kTermSeparator;
        typed += kExclusionMark;
        typed += term;
    }
    return typed;
}

} // namespace concordance_run

using concordance_run::IndexTypeOfTarget;
using concordance_run::SharedLayerSizes;
using concordance_run::TypedKeyword;

ConcordanceWorker::ConcordanceWorker(ConcordanceRequest request, ConcordanceCallbacks callbacks)
    : m_request(std::move(request)), m_callbacks(std::move(callbacks))
{
}

void ConcordanceWorker::Run()
{
    if (!m_request.recordMembers.empty() || IsShelfFolder(m_request.dataFolder)) {
        RunShelf();
        return;
    }
    // What the core reports on this thread comes back with the result: the
    // process-wide hook would open message boxes off the GUI's thread.
    const ThreadReports reports;
    CIndex index;
    ContentsModel contents;
    if (!index.Open(m_request.dataFolder, "Index", IndexTypeOfTarget(m_request.target)) ||
        !contents.LoadContents(m_request.dataFolder)) {
        m_callbacks.finished(false, std::string(kMessageCannotOpenData));
        return;
    }
    // The pane's search again, excluded terms included, for the
    // distribution's pages and places.
    SearchRequest search;
    search.keyword = TypedKeyword(m_request);
    search.useOr = m_request.useOr;
    search.useVariants = m_request.useVariants;
    search.scope = SearchScope::PagesOnly();
    Search(index, nullptr, search);
    // The distribution needs the characters per layer, read from every page
    // at their first use: it is worked out beside the rows, so neither
    // waits for the other. Both only read the index and the contents.
    std::thread distribution([&] {
        const ThreadReports distributionReports;
        SendDistribution(index, contents);
    });
    const CIndex* indexes[] = {&index};
    const bool completed = StreamRows(indexes);
    distribution.join();
    m_callbacks.finished(completed && !m_cancelled, {});
}

void ConcordanceWorker::SendDistribution(const CIndex& index, const ContentsModel& contents)
{
    // A page store of its own: the rows' thread reads pages meanwhile.
    CFileList pages;
    pages.Open(m_request.dataFolder, "Index");
    const std::shared_ptr<const LayerSizes> sizes = SharedLayerSizes(m_request.dataFolder, pages, m_cancelled);
    if (m_cancelled)
        return;
    const PageTally found(index.m_arrPages, index.m_arrCounts);
    DistributionQuery query;
    query.found = &found;
    query.sizes = sizes.get();
    query.target = m_request.target;
    std::map<const ContentsNodeTag*, std::int32_t> slotOfNode;
    for (std::int32_t slot = 1; slot < contents.m_nRecordCount; ++slot)
        slotOfNode.emplace(contents.NodeOfRecord(static_cast<std::size_t>(slot)), slot);
    std::vector<DistributionEntry> entries;
    for (const DistributionRow& row : Distribute(*contents.m_pRootNode, query)) {
        DistributionEntry entry;
        entry.name = row.node->name;
        entry.level = row.node->level;
        entry.record = slotOfNode.count(row.node) ? slotOfNode[row.node] : 0;
        if (row.node->docID >= 1 && row.node->docNo >= 1) {
            entry.firstPage = static_cast<std::uint64_t>(row.node->docID) - 1;
            entry.endPage = entry.firstPage + static_cast<std::uint64_t>(row.node->docNo);
        }
        entry.pages = row.pages;
        entry.places = row.places;
        entry.characters = row.characters;
        entry.rate = row.Rate();
        entries.push_back(std::move(entry));
    }
    m_callbacks.distribution(std::move(entries));
}

bool ConcordanceWorker::StreamRows(std::span<const CIndex* const> indexes)
{
    using Clock = std::chrono::steady_clock;
    ConcordanceQuery query;
    query.keyword = m_request.keyword;
    query.target = m_request.target;
    query.useVariants = m_request.useVariants;
    query.contextChars = m_request.contextChars;
    std::vector<std::uint32_t> pages;
    pages.reserve(m_request.records.size());

    auto batch = std::make_unique<OccurrenceBatch>();
    bool sentAny = false;
    Clock::time_point lastSent = Clock::now();
    std::size_t done = 0;
    const auto sink = [&](std::uint32_t, std::span<const Occurrence> rows) {
        for (const Occurrence& row : rows) {
            batch->rows.push_back(row);
            batch->recordOfRow.push_back(static_cast<std::uint32_t>(done));
        }
        batch->pagesDone = ++done;
        const Clock::time_point now = Clock::now();
        if ((!sentAny && !batch->rows.empty()) || now - lastSent >= std::chrono::milliseconds(kBatchMs)) {
            m_callbacks.batch(std::move(batch));
            batch = std::make_unique<OccurrenceBatch>();
            sentAny = true;
            lastSent = now;
        }
        return !m_cancelled.load();
    };
    // Records of one member in a row are read in one stream (all of them
    // for a data folder).
    const auto memberOf = [this](std::size_t record) {
        return record < m_request.recordMembers.size() ? m_request.recordMembers[record] : std::size_t{0};
    };
    bool completed = true;
    for (std::size_t first = 0; completed && first < m_request.records.size();) {
        const std::size_t member = memberOf(first);
        std::size_t end = first;
        pages.clear();
        while (end < m_request.records.size() && memberOf(end) == member)
            pages.push_back(m_request.records[end++].nPageID);
        if (member >= indexes.size() || !indexes[member])
            return false;
        completed = StreamOccurrences(*indexes[member], pages, query, sink);
        first = end;
    }
    batch->pagesDone = done;
    m_callbacks.batch(std::move(batch));
    return completed;
}

} // namespace vesk
