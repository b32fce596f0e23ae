// vesk-tool search: runs a search as the search pane does (code-point forms,
// excluded terms, query/search_pipeline.h) and prints the result records (or
// the engine's result arrays).
#include "cli/commands.h"
#include "cli/search_options.h"
#include "concordance/table_text.h"
#include "results/results.h"
#include "common/options.h"
#include "common/standard_output.h"
#include "textstore/code_converter.h"

#include <charconv>
#include <cstdio>
#include <span>

namespace vesk::tool {
namespace {

std::string Utf8(const std::u16string& text)
{
    std::string out;
    Utf16ToUtf8(text, out, true);
    return out;
}

// The record columns, named as the JSON form names them.
constexpr TableColumn kRecordColumns[] = {
    {"category"}, {"title"}, {"volume"}, {"page_no", true}, {"count", true}, {"page_id", true},
};

// TSV and CSV: a header row, then the records as the default form lists
// them; no summary line.
void PrintRecordTable(const std::vector<SearchNodeTag>& records, TableForm form)
{
    Out().Write(FormatHeader(form, kRecordColumns));
    for (const SearchNodeTag& r : records) {
        const std::string fields[] = {Utf8(r.strCategory), Utf8(r.strTitle),        Utf8(r.strVolume),
                                      std::to_string(r.nPageNo), std::to_string(r.nCount), std::to_string(r.nPageID)};
        Out().Write(FormatRow(form, kRecordColumns, fields));
    }
}

void PrintRecords(const std::vector<SearchNodeTag>& records, OutputForm form)
{
    if (form == OutputForm::Tsv || form == OutputForm::Csv) {
        PrintRecordTable(records, form == OutputForm::Tsv ? TableForm::Tsv : TableForm::Csv);
        return;
    }
    std::uint32_t places = 0;
    for (const SearchNodeTag& r : records) {
        places += r.nCount;
        if (form == OutputForm::Json)
            Out().Print("{\"category\": %s, \"title\": %s, \"volume\": %s, \"page_no\": %u, \"count\": %u, "
                        "\"page_id\": %u}\n",
                        JsonString(Utf8(r.strCategory)).c_str(), JsonString(Utf8(r.strTitle)).c_str(),
                        JsonString(Utf8(r.strVolume)).c_str(), r.nPageNo, r.nCount, r.nPageID);
        else
            Out().Print("%s\t%s\t%s\t%u\t%u\t%u\n", Utf8(r.strCategory).c_str(), Utf8(r.strTitle).c_str(),
                        Utf8(r.strVolume).c_str(), r.nPageNo, r.nCount, r.nPageID);
    }
    const auto pages = static_cast<std::int32_t>(records.size());
    if (form == OutputForm::Json)
        Out().Print("{\"pages\": %d, \"places\": %d}\n", pages, static_cast<std::int32_t>(places));
    else
        Out().Print("%s\n", FormatSummary(pages, static_cast<std::int32_t>(places)).c_str());
}

// "PAGE\tCOUNT\n" per result, formatted straight into the output's buffer:
// printf's format parsing costs about a thousand instructions a line, more
// than the search itself for the most frequent characters.
void PrintRawResults(std::span<const std::uint32_t> pages, std::span<const std::uint32_t> counts)
{
    constexpr std::size_t kDigitsMax = 10;                // of a u32
    constexpr std::size_t kLineMax = 2 * kDigitsMax + 2; // and the two separators
    StandardOutput& output = Out();
    for (std::size_t i = 0; i < pages.size() && i < counts.size(); ++i) {
        char* const line = output.Room(kLineMax);
        char* out = std::to_chars(line, line + kDigitsMax, pages[i]).ptr;
        *out++ = '\t';
        out = std::to_chars(out, out + kDigitsMax, counts[i]).ptr;
        *out++ = '\n';
        output.Commit(static_cast<std::size_t>(out - line));
    }
}

} // namespace

int RunSearch(const std::filesystem::path& data, const Arguments& args)
{
    SearchOptions options;
    if (const int code = ParseSearchOptions(args, options))
        return code;
    // A refused keyword is exit 3 before the data is opened; --raw reads no contents.
    FolderSearch search;
    SearchOutcome outcome;
    const bool raw = options.form == OutputForm::Raw;
    if (const int code = RunSearchOfOptions("search", data, options, raw, search, outcome))
        return code;
    if (raw)
        PrintRawResults(outcome.pages, outcome.counts);
    else
        PrintRecords(outcome.records, options.form);
    return kExitOk;
}

} // namespace vesk::tool
