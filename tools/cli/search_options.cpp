// The search options shared by search, kwic and stats, and the search they run.
#include "cli/search_options.h"
#include "common/command_line.h"
#include "common/options.h"
#include "textstore/utf8_decode.h"

#include <cstdio>
#include <iterator>

namespace vesk::tool {

namespace {

int SearchUsage(const char* command, const char* why)
{
    std::fprintf(stderr, "vesk-tool %s: %s\n", command, why);
    return kExitUsage;
}

} // namespace

int ParseSearchOptions(const Arguments& args, SearchOptions& options, const char* command,
                       std::span<const OptionRule> extra, std::vector<GivenOption>* given)
{
    static constexpr OptionRule kSearchOptions[] = {
        {"--target", "whole, main or annot"},
        {"--scope", "all or a record number"},
        {"--or"},
        {"--variants"},
        {"--raw"},
        {"--json"},
        {"--tsv"},
        {"--csv"},
    };
    std::vector<OptionRule> rules(std::begin(kSearchOptions), std::end(kSearchOptions));
    rules.insert(rules.end(), extra.begin(), extra.end());
    ReadArguments read;
    std::string problem;
    if (!ReadCommandLine(args, rules, DashWords::Operands, read, problem))
        return SearchUsage(command, problem.c_str());
    const bool rawToo = std::string_view(command) == "search";
    for (GivenOption& option : read.options) {
        const std::string_view name = option.name;
        const std::string& value = option.value;
        if (name == "--target") {
            if (value == "whole")
                options.indexType = kIndexWhole;
            else if (value == "main")
                options.indexType = kIndexMain;
            else if (value == "annot")
                options.indexType = kIndexAnnotations;
            else
                return SearchUsage(command, "--target needs whole, main or annot");
        } else if (name == "--scope") {
            // A record is named by its number: anything else is a usage
            // error, not a record that happens to be missing.
            if (value.empty() || (value != "all" && value.find_first_not_of("0123456789") != std::string::npos))
                return SearchUsage(command, "--scope needs all or a record number");
            options.scope = value;
        } else if (name == "--or") {
            options.useOr = true;
        } else if (name == "--variants") {
            options.useVariants = true;
        } else if (name == "--raw" || name == "--json" || name == "--tsv" || name == "--csv") {
            const OutputForm form = name == "--raw"    ? OutputForm::Raw
                                    : name == "--json" ? OutputForm::Json
                                    : name == "--tsv"  ? OutputForm::Tsv
                                                       : OutputForm::Csv;
            if (options.form != OutputForm::Table && options.form != form)
                return SearchUsage(command, rawToo ? "--raw, --tsv, --csv and --json exclude each other"
                                                   : "--tsv, --csv and --json exclude each other");
            options.form = form;
        } else if (given) {
            given->push_back(std::move(option));
        }
    }
    if (read.operands.empty())
        return SearchUsage(command, "no keyword given");
    for (const std::string& word : read.operands)
        options.keyword += (options.keyword.empty() ? "" : " ") + word;
    return 0;
}

SearchRequest RequestOfOptions(const SearchOptions& options)
{
    SearchRequest request;
    request.keyword = Utf8ToUtf16(options.keyword);
    request.useOr = options.useOr;
    request.useVariants = options.useVariants;
    request.layer = options.indexType;
    std::uint64_t slot = 0;
    if (options.scope == "all")
        request.scope = SearchScope::AllCategories();
    else if (ParseNumber(options.scope, slot) && slot < kContentsSlots)
        request.scope = SearchScope::OfRecord(static_cast<std::size_t>(slot));
    else
        request.scope = SearchScope::OfRecord(0);
    return request;
}

int RunSearchOfOptions(const char* command, const std::filesystem::path& data, const SearchOptions& options,
                       bool pagesOnly, FolderSearch& search, SearchOutcome& outcome)
{
    if (const auto at = FirstInvalidUtf8(options.keyword)) {
        std::fprintf(stderr, "vesk-tool %s: %s\n", command, InvalidUtf8Reason(options.keyword, *at).c_str());
        return kExitRejected;
    }
    SearchRequest request = RequestOfOptions(options);
    if (pagesOnly)
        request.scope = SearchScope::PagesOnly();
    outcome = search.Run(data, request);
    switch (outcome.status) {
    case SearchStatus::Done:
        return kExitOk;
    case SearchStatus::Refused:
        std::fprintf(stderr, "vesk-tool %s: %s\n", command, DescribeKeywordRefusal(*outcome.refusal).c_str());
        return kExitRejected;
    case SearchStatus::NoIndex:
    case SearchStatus::NoContents:
        return kExitNoData;
    case SearchStatus::NoRecord:
        std::fprintf(stderr, "vesk-tool %s: no contents record %s\n", command, options.scope.c_str());
        return kExitNotFound;
    }
    return kExitNoData;
}

} // namespace vesk::tool
