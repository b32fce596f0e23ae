#include "pane/shelf_reading.h"

#include "engine/report.h"
#include "query/keyword_query.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vesk {

bool ShelfReading::Open(const std::filesystem::path& folder, std::string& problem)
{
    if (!m_shelf.Open(folder, problem) || !m_contents.Load(m_shelf, problem))
        return false;
    m_search = std::make_unique<ShelfSearch>(m_shelf);
    m_pageStores.clear();
    m_pageStores.resize(m_shelf.MemberCount());
    return true;
}

SearchOutcome ShelfReading::Search(const SearchRequest& request, const ShelfNode* scope)
{
    SearchOutcome answer;
    m_recordMembers.clear();
    // The keyword as prepared, for the status line's reasons: the same for
    // every member.
    const KeywordQuery prepared = PrepareKeywordQuery(request.keyword);
    answer.find = prepared.find;
    answer.excluded = prepared.exclude;
    ShelfSearchRequest shelfRequest;
    shelfRequest.search = request;
    shelfRequest.scope = scope;
    ShelfSearchOutcome outcome = m_search->Run(shelfRequest);
    switch (outcome.status) {
    case ShelfSearchStatus::Refused:
        answer.status = SearchStatus::Refused;
        answer.refusal = outcome.refusal;
        return answer;
    case ShelfSearchStatus::MemberFailed:
        ReportMessage(outcome.problem);
        answer.status = SearchStatus::NoContents;
        return answer;
    case ShelfSearchStatus::Cancelled:
        answer.status = SearchStatus::NoRecord;
        return answer;
    case ShelfSearchStatus::Done:
        break;
    }
    answer.markedKeyword = outcome.markedKeyword;
    answer.records.reserve(outcome.records.size());
    m_recordMembers.reserve(outcome.records.size());
    for (const ShelfRecordRef& ref : outcome.records) {
        answer.records.push_back(outcome.Record(ref));
        m_recordMembers.push_back(outcome.MemberOf(ref));
    }
    answer.places = static_cast<std::int32_t>(
        std::min<std::int64_t>(outcome.places, std::numeric_limits<std::int32_t>::max()));
    return answer;
}

std::optional<ShelfNodePart> ShelfReading::VolumeBeyond(bool forward) const
{
    constexpr std::int32_t kVolumeLevel = 3;
    const std::size_t count = m_contents.MemberCount();
    for (std::size_t member = m_reading.member; forward ? member + 1 < count : member > 0;) {
        member = forward ? member + 1 : member - 1;
        const ContentsModel& contents = m_contents.MemberContents(member);
        const auto end = static_cast<std::size_t>(
            std::clamp<std::int32_t>(contents.m_nRecordCount, 1, static_cast<std::int32_t>(contents.m_records.size())));
        for (std::size_t i = 1; i < end; ++i) {
            const std::size_t slot = forward ? i : end - i;
            if (contents.Record(slot).level != kVolumeLevel)
                continue;
            if (ContentsNodeTag* node = contents.NodeOfRecord(slot))
                return ShelfNodePart{member, node, slot};
        }
    }
    return std::nullopt;
}

CIndex* ShelfReading::MemberIndex(std::size_t member)
{
    if (member >= m_pageStores.size())
        return nullptr;
    std::unique_ptr<CIndex>& store = m_pageStores[member];
    if (store && store->IsOpen())
        return store.get();
    auto opened = std::make_unique<CIndex>();
    std::string problem;
    const bool ok = OpenShelfMember(
        m_shelf.Member(member),
        [&](std::string_view) { return opened->Open(m_shelf.Member(member).folder, "Index", kIndexWhole) == 1; },
        problem);
    if (!ok) {
        ReportMessage(problem);
        return nullptr;
    }
    store = std::move(opened);
    return store.get();
}

} // namespace vesk
