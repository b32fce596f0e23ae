#include "cli/stats_table.h"

#include "cli/table_output.h"
#include "results/results.h"

#include <algorithm>
#include <cstdio>

namespace vesk::tool {
namespace {

constexpr const char* kCommand = "stats";

constexpr TableColumn kColumns[] = {
    {"path"}, {"pages", true}, {"places", true}, {"characters", true}, {"rate", true}, {"marked", true},
};

std::string FormatRate(double rate)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", rate);
    return text;
}

} // namespace

int ParseStatsOptions(const Arguments& args, StatsOptions& options)
{
    static constexpr OptionRule kOwn[] = {{"--level", "a number from 1 to 3"}};
    std::vector<GivenOption> given;
    if (const int code = ParseSearchOptions(args, options.search, kCommand, kOwn, &given))
        return code;
    if (const int code = TakeTableForm(kCommand, options.search.form, options.form))
        return code;
    for (const GivenOption& option : given) {
        if (const int code = TakeNumberOption(kCommand, option, 1, 3, options.level))
            return code;
    }
    return 0;
}

std::vector<std::uint32_t> PagesInside(const ContentsNodeTag& node, std::span<const std::uint32_t> found)
{
    std::vector<std::uint32_t> pages;
    for (std::uint32_t page : found)
        if (node.level == 0 || node.ContainsPage(page + 1))
            pages.push_back(page);
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    return pages;
}

void WriteStatsHeader(TableForm form)
{
    Write(FormatHeader(form, kColumns));
}

void WriteStatsRow(TableForm form, const std::string& path, std::uint64_t pages, std::uint64_t places,
                   std::uint64_t characters, double rate, std::uint64_t marked)
{
    const std::string fields[] = {path, std::to_string(pages), std::to_string(places), std::to_string(characters),
                                  FormatRate(rate), std::to_string(marked)};
    Write(FormatRow(form, kColumns, fields));
}

void WriteStatsTotals(TableForm form, std::int32_t pages, std::int64_t places, std::uint64_t marked)
{
    if (form == TableForm::Plain)
        Write(FormatSummary(pages, static_cast<std::int32_t>(places)) + "用例 " + std::to_string(marked) + " 件。\n");
}

} // namespace vesk::tool
