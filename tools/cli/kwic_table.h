#pragma once
// What vesk-tool kwic writes, for a data folder and a shelf alike: its
// options and its rows (a row's page id is given as text, a plain number in
// a data folder, MEMBER:PAGE on a shelf).
#include "cli/commands.h"
#include "cli/search_options.h"
#include "concordance/occurrence_table.h"
#include "concordance/table_text.h"
#include "engine/search_result.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace vesk::tool {

struct KwicOptions {
    SearchOptions search;
    std::int64_t context = kDefaultContextChars;
    OccurrenceOrder order = OccurrenceOrder::Page;
    TableForm form = TableForm::Plain;
};

// Parses kwic's arguments; returns 0, or the exit code after the message.
int ParseKwicOptions(const Arguments& args, KwicOptions& options);

// Writes rows as they come: the header first (TSV, CSV), the totals line of
// the plain form last.
class KwicWriter {
public:
    // pages and places: the search's figures, for the totals line.
    // qualifiedIds: page ids are MEMBER:PAGE (strings in JSON).
    KwicWriter(TableForm form, std::int32_t pages, std::int64_t places, bool qualifiedIds = false);

    void Row(const SearchNodeTag& record, std::string_view pageId, std::int32_t anchor, std::int32_t layer,
             std::string_view left, std::string_view match, std::string_view right);

    // "全部で N 頁で、M 箇所でした。用例 K 件。" in the plain form.
    void Totals() const;

private:
    TableForm m_form;
    std::span<const TableColumn> m_columns;
    std::int32_t m_pages;
    std::int64_t m_places;
    std::uint64_t m_rows = 0;
};

} // namespace vesk::tool
