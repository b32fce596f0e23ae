// vesk-tool search on a shelf: the records of every member the scope
// reaches, in the shelf's order, their page ids MEMBER:PAGE.
#include "cli/shelf_search_command.h"

#include "cli/shelf_commands.h"
#include "common/options.h"
#include "common/standard_output.h"
#include "concordance/table_text.h"
#include "results/results.h"
#include "shelf/shelf_place.h"
#include "textstore/code_converter.h"
#include "textstore/utf8_decode.h"

#include <cstdio>

namespace vesk::tool {
namespace {

std::string Utf8Of(const std::u16string& text)
{
    std::string out;
    Utf16ToUtf8(text, out, true);
    return out;
}

int Fail(const char* command, const std::string& why, int code)
{
    std::fprintf(stderr, "vesk-tool %s: %s\n", command, why.c_str());
    return code;
}

// The record columns, named as the JSON form names them; the page id is
// MEMBER:PAGE, text.
constexpr TableColumn kRecordColumns[] = {
    {"category"}, {"title"}, {"volume"}, {"page_no", true}, {"count", true}, {"page_id"},
};

void PrintShelfRecords(const ShelfSearchOutcome& outcome, OutputForm form)
{
    if (form == OutputForm::Tsv || form == OutputForm::Csv) {
        const TableForm table = form == OutputForm::Tsv ? TableForm::Tsv : TableForm::Csv;
        Out().Write(FormatHeader(table, kRecordColumns));
        for (const ShelfRecordRef& ref : outcome.records) {
            const SearchNodeTag& r = outcome.Record(ref);
            const std::string fields[] = {Utf8Of(r.strCategory),     Utf8Of(r.strTitle),
                                          Utf8Of(r.strVolume),       std::to_string(r.nPageNo),
                                          std::to_string(r.nCount), FormatShelfPlace(outcome.MemberOf(ref), r.nPageID)};
            Out().Write(FormatRow(table, kRecordColumns, fields));
        }
        return;
    }
    for (const ShelfRecordRef& ref : outcome.records) {
        const SearchNodeTag& r = outcome.Record(ref);
        const std::string id = FormatShelfPlace(outcome.MemberOf(ref), r.nPageID);
        if (form == OutputForm::Json)
            Out().Print("{\"category\": %s, \"title\": %s, \"volume\": %s, \"page_no\": %u, \"count\": %u, "
                        "\"page_id\": \"%s\"}\n",
                        JsonString(Utf8Of(r.strCategory)).c_str(), JsonString(Utf8Of(r.strTitle)).c_str(),
                        JsonString(Utf8Of(r.strVolume)).c_str(), r.nPageNo, r.nCount, id.c_str());
        else
            Out().Print("%s\t%s\t%s\t%u\t%u\t%s\n", Utf8Of(r.strCategory).c_str(), Utf8Of(r.strTitle).c_str(),
                        Utf8Of(r.strVolume).c_str(), r.nPageNo, r.nCount, id.c_str());
    }
    const auto pages = static_cast<std::int32_t>(outcome.records.size());
    const auto places = static_cast<std::int32_t>(outcome.places);
    if (form == OutputForm::Json)
        Out().Print("{\"pages\": %d, \"places\": %d}\n", pages, places);
    else
        Out().Print("%s\n", FormatSummary(pages, places).c_str());
}

} // namespace

int RunShelfSearchOfOptions(const char* command, const SearchOptions& options, bool pagesOnly, const Shelf& shelf,
                            ShelfContents& contents, ShelfSearch& search, ShelfSearchOutcome& outcome)
{
    if (const auto at = FirstInvalidUtf8(options.keyword))
        return Fail(command, InvalidUtf8Reason(options.keyword, *at), kExitRejected);
    ShelfSearchRequest request;
    request.search.keyword = Utf8ToUtf16(options.keyword);
    request.search.useOr = options.useOr;
    request.search.useVariants = options.useVariants;
    request.search.layer = options.indexType;
    request.pagesOnly = pagesOnly;
    if (!pagesOnly && options.scope != "all") {
        const auto place = ParseShelfPlace(options.scope, shelf.MemberCount());
        if (!place)
            return Fail(command, "--scope needs all or MEMBER:RECORD on a shelf (members 1 to " +
                                     std::to_string(shelf.MemberCount()) + ")",
                        kExitUsage);
        std::string problem;
        if (!contents.Load(shelf, problem))
            return Fail(command, problem, kExitNoData);
        request.scope = contents.NodeOfRecord(place->member, place->number);
        if (!request.scope)
            return Fail(command, "no contents record " + options.scope, kExitNotFound);
    }
    outcome = search.Run(request);
    switch (outcome.status) {
    case ShelfSearchStatus::Done:
        return kExitOk;
    case ShelfSearchStatus::Refused:
        return Fail(command, DescribeKeywordRefusal(*outcome.refusal), kExitRejected);
    case ShelfSearchStatus::MemberFailed:
    case ShelfSearchStatus::Cancelled:
        break;
    }
    return Fail(command, outcome.problem, kExitNoData);
}

int TakeShelfScope(const char* command, Arguments& args, std::string& scope)
{
    Arguments rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") {
            rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        std::string value;
        bool ok = true;
        if (TakeValue(args, i, "--scope", value, ok)) {
            if (!ok || value.empty())
                return Fail(command, "--scope needs all or MEMBER:RECORD on a shelf", kExitUsage);
            scope = value;
        } else {
            rest.push_back(args[i]);
        }
    }
    args = std::move(rest);
    return 0;
}

int RunSearchOnShelf(const std::filesystem::path& folder, const Arguments& given)
{
    Arguments args = given;
    std::string scope = "all";
    if (const int code = TakeShelfScope("search", args, scope))
        return code;
    SearchOptions options;
    if (const int code = ParseSearchOptions(args, options))
        return code;
    options.scope = scope;
    Shelf shelf;
    if (!OpenShelfForCommand("search", folder, shelf))
        return kExitNoData;
    ShelfContents contents;
    ShelfSearch search(shelf);
    ShelfSearchOutcome outcome;
    const bool raw = options.form == OutputForm::Raw;
    if (const int code = RunShelfSearchOfOptions("search", options, raw, shelf, contents, search, outcome))
        return code;
    if (!raw) {
        PrintShelfRecords(outcome, options.form);
        return kExitOk;
    }
    // The engine's arrays of each member in turn, "MEMBER:PAGE<TAB>COUNT".
    for (const ShelfMemberOutcome& member : outcome.members) {
        const auto& pages = member.outcome.pages;
        const auto& counts = member.outcome.counts;
        for (std::size_t i = 0; i < pages.size() && i < counts.size(); ++i)
            Out().Print("%zu:%u\t%u\n", member.member + 1, pages[i], counts[i]);
    }
    return kExitOk;
}

} // namespace vesk::tool
