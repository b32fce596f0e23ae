#pragma once
// The --page-break pattern, matched with PCRE2 (Perl-compatible syntax,
// UTF-8 mode) instead of the standard library's regex, whose matcher
// recurses once per character and runs out of stack on long lines. PCRE2
// keeps its backtracking on the heap within set limits, so any pattern on
// any line either answers or fails with a reason, never crashes.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vesk::import {

class PageBreakPattern {
public:
    // Compiles pattern; false with problem (PCRE2's message and offset).
    static bool Compile(std::string_view pattern, std::shared_ptr<const PageBreakPattern>& out,
                        std::string& problem);
    ~PageBreakPattern();
    PageBreakPattern(const PageBreakPattern&) = delete;
    PageBreakPattern& operator=(const PageBreakPattern&) = delete;

    enum class Match { Yes, No, Failed };
    // Whether the pattern matches somewhere in line (UTF-8). Failed with
    // problem when PCRE2 gives up (a limit reached, invalid UTF-8).
    Match Search(std::string_view line, std::string& problem) const;
    const std::string& text() const { return m_text; }
    // Whether the pattern matches any line at all (it matches an empty line,
    // a blank, a letter and a run of CJK text alike, as ".*" or "^" do): as
    // a page break it would make every line a page.
    bool MatchesEveryLine() const;

private:
    PageBreakPattern() = default;
    std::string m_text;
    void* m_code = nullptr;     // pcre2_code_8
    void* m_context = nullptr;  // pcre2_match_context_8 with the limits
};

} // namespace vesk::import
