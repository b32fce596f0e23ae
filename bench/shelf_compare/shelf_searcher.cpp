#include "shelf_compare/shelf_searcher.h"

#include "shelf/shelf_search.h"
#include "textstore/utf8_decode.h"

namespace vesk::bench {

bool ShelfSearcher::Open(const std::filesystem::path& folder, std::string& problem)
{
    return m_shelf.Open(folder, problem);
}

ShelfAnswer ShelfSearcher::Run(const Query& query, std::size_t workers) const
{
    ShelfSearchRequest request;
    request.search.keyword = Utf8ToUtf16(query.keyword);
    request.search.useOr = query.useOr;
    request.search.useVariants = query.useVariants;
    request.search.layer = query.type;
    ShelfSearch search(m_shelf);
    const ShelfSearchOutcome outcome = search.Run(request, nullptr, workers);
    ShelfAnswer answer;
    answer.ok = outcome.status == ShelfSearchStatus::Done;
    if (!answer.ok)
        answer.problem = outcome.status == ShelfSearchStatus::Refused ? "refused" : outcome.problem;
    answer.records = outcome.records.size();
    answer.places = outcome.places;
    return answer;
}

} // namespace vesk::bench
