#include "import/page_break_pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace vesk::import {
namespace {

// Generous for a line-matching pattern, small enough to answer in well
// under a second on a line of megabytes.
constexpr std::uint32_t kMatchLimit = 10'000'000;
constexpr std::uint32_t kDepthLimit = 100'000;
constexpr std::uint32_t kHeapLimitKiB = 64 * 1024;

std::string ErrorText(int code)
{
    PCRE2_UCHAR buffer[256];
    if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0)
        return "error " + std::to_string(code);
    return reinterpret_cast<const char*>(buffer);
}

// Match data for one line at a time, made once per thread.
struct MatchData {
    pcre2_match_data* data = pcre2_match_data_create(1, nullptr);
    ~MatchData() { pcre2_match_data_free(data); }
};

} // namespace

bool PageBreakPattern::Compile(std::string_view pattern, std::shared_ptr<const PageBreakPattern>& out,
                               std::string& problem)
{
    int code = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                         PCRE2_UTF | PCRE2_UCP, &code, &offset, nullptr);
    if (!compiled) {
        problem = ErrorText(code) + " at offset " + std::to_string(offset);
        return false;
    }
    std::shared_ptr<PageBreakPattern> made(new PageBreakPattern());
    made->m_text = std::string(pattern);
    made->m_code = compiled;
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    made->m_context = context;
    if (!context) {
        problem = "out of memory";
        return false;
    }
    pcre2_set_match_limit(context, kMatchLimit);
    pcre2_set_depth_limit(context, kDepthLimit);
    pcre2_set_heap_limit(context, kHeapLimitKiB);
    out = std::move(made);
    return true;
}

PageBreakPattern::~PageBreakPattern()
{
    pcre2_match_context_free(static_cast<pcre2_match_context*>(m_context));
    pcre2_code_free(static_cast<pcre2_code*>(m_code));
}

PageBreakPattern::Match PageBreakPattern::Search(std::string_view line, std::string& problem) const
{
    thread_local MatchData match;
    if (!match.data) {
        problem = "out of memory";
        return Match::Failed;
    }
    const int rc = pcre2_match(static_cast<const pcre2_code*>(m_code), reinterpret_cast<PCRE2_SPTR>(line.data()),
                               line.size(), 0, 0, match.data, static_cast<pcre2_match_context*>(m_context));
    if (rc >= 0)
        return Match::Yes;
    if (rc == PCRE2_ERROR_NOMATCH)
        return Match::No;
    problem = ErrorText(rc);
    return Match::Failed;
}

bool PageBreakPattern::MatchesEveryLine() const
{
    std::string problem;
    for (const std::string_view probe : {"", " ", "a", "\xE5\xAD\x90\xE6\x9B\xB0\xE3\x80\x82", "1"})
        if (Search(probe, problem) != Match::Yes)
            return false;
    return true;
}

} // namespace vesk::import
