#include "shelf/shelf_search.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>

namespace vesk {
namespace {

// A member's share of the search: the scope in its own records.
struct MemberTask {
    std::size_t member = 0;
    SearchScope scope;
    SearchOutcome outcome;
    std::string problem;
    bool started = false;
};

std::vector<MemberTask> PlanTasks(const Shelf& shelf, const ShelfSearchRequest& request)
{
    std::vector<MemberTask> tasks;
    if (request.pagesOnly || !request.scope || request.scope->level == 0) {
        const SearchScope scope = request.pagesOnly ? SearchScope::PagesOnly() : SearchScope::AllCategories();
        for (std::size_t i = 0; i < shelf.MemberCount(); ++i)
            tasks.push_back({i, scope, {}, {}, false});
        return tasks;
    }
    for (const ShelfNodePart& part : request.scope->parts)
        tasks.push_back({part.member, SearchScope::OfRecord(part.record), {}, {}, false});
    return tasks;
}

std::string WhyMemberFailed(const ShelfMember& member, SearchStatus status)
{
    switch (status) {
    case SearchStatus::NoIndex:
        return member.folder.string() + ": the index cannot be opened";
    case SearchStatus::NoContents:
        return member.folder.string() + ": the contents cannot be read";
    case SearchStatus::NoRecord:
        return member.folder.string() + ": the scope's record is not in its contents";
    default:
        return {};
    }
}

} // namespace

ShelfSearch::ShelfSearch(const Shelf& shelf) : m_shelf(shelf), m_members(shelf.MemberCount()) {}

FolderSearch& ShelfSearch::Member(std::size_t member)
{
    if (!m_members[member])
        m_members[member] = std::make_unique<FolderSearch>();
    return *m_members[member];
}

ShelfSearchOutcome ShelfSearch::Run(const ShelfSearchRequest& request, const std::atomic<bool>* cancel,
                                    std::size_t workers)
{
    ShelfSearchOutcome result;
    // Every member would refuse the keyword alike: refused once, nothing opened.
    const KeywordQuery prepared = PrepareKeywordQuery(request.search.keyword);
    if (prepared.refusal) {
        result.status = ShelfSearchStatus::Refused;
        result.refusal = prepared.refusal;
        return result;
    }
    std::vector<MemberTask> tasks = PlanTasks(m_shelf, request);
    for (const MemberTask& task : tasks)
        Member(task.member); // made here, not by the workers

    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        for (;;) {
            if ((cancel && cancel->load()) || failed.load())
                return;
            const std::size_t at = next.fetch_add(1);
            if (at >= tasks.size())
                return;
            MemberTask& task = tasks[at];
            task.started = true;
            const ShelfMember& member = m_shelf.Member(task.member);
            SearchRequest search = request.search;
            search.scope = task.scope;
            bool ok = false;
            // Nothing may escape a worker thread: a failure (memory run
            // out) fails the member, and so the search, with its reason.
            try {
                ok = OpenShelfMember(
                    member,
                    [&](std::string_view) {
                        task.outcome = m_members[task.member]->Run(member.folder, search);
                        task.problem = WhyMemberFailed(member, task.outcome.status);
                        return task.problem.empty();
                    },
                    task.problem);
            } catch (const std::exception& e) {
                try {
                    task.problem = member.folder.string() + ": " + e.what();
                } catch (...) {
                    task.problem = "out of memory"; // short enough to need no allocation
                }
            }
            if (!ok) {
                if (task.problem.empty())
                    task.problem = member.folder.string() + ": the data cannot be opened";
                failed.store(true);
            }
        }
    };
    std::size_t count = workers ? workers : std::max(1u, std::thread::hardware_concurrency());
    count = std::min(count, tasks.size());
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 1; i < count; ++i)
            threads.emplace_back(work);
        work();
    }

    for (MemberTask& task : tasks) {
        if (!task.problem.empty()) {
            result.status = ShelfSearchStatus::MemberFailed;
            result.problem = task.problem;
            result.members.clear();
            return result;
        }
    }
    if ((cancel && cancel->load()) ||
        std::any_of(tasks.begin(), tasks.end(), [](const MemberTask& t) { return !t.started; })) {
        result.status = ShelfSearchStatus::Cancelled;
        return result;
    }
    std::size_t total = 0;
    for (const MemberTask& task : tasks)
        total += task.outcome.records.size();
    result.records.reserve(total);
    for (MemberTask& task : tasks) {
        if (result.markedKeyword.empty())
            result.markedKeyword = task.outcome.markedKeyword;
        const auto searched = static_cast<std::uint32_t>(result.members.size());
        const std::vector<SearchNodeTag>& records = task.outcome.records;
        for (std::size_t i = 0; i < records.size(); ++i) {
            result.places += records[i].nCount;
            result.records.push_back({searched, static_cast<std::uint32_t>(i)});
        }
        result.members.push_back({task.member, std::move(task.outcome)});
    }
    // A node over several members lists by page number across them; each
    // member's records are by page number already, and a stable sort keeps
    // the members' order for equal numbers.
    if (request.scope && request.scope->level > 0 && tasks.size() > 1)
        std::stable_sort(result.records.begin(), result.records.end(),
                         [&](const ShelfRecordRef& a, const ShelfRecordRef& b) {
                             return result.Record(a).nPageNo < result.Record(b).nPageNo;
                         });
    return result;
}

} // namespace vesk
