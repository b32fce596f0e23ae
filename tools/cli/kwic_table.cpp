#include "cli/kwic_table.h"

#include "cli/table_output.h"
#include "results/results.h"

namespace vesk::tool {
namespace {

constexpr const char* kCommand = "kwic";

constexpr TableColumn kColumns[] = {
    {"category"}, {"work"},   {"volume"}, {"page_no", true}, {"page_id", true},
    {"anchor", true}, {"layer"}, {"left"}, {"match"}, {"right"},
};
// On a shelf the page id is MEMBER:PAGE, a string in JSON.
constexpr TableColumn kShelfColumns[] = {
    {"category"}, {"work"},   {"volume"}, {"page_no", true}, {"page_id"},
    {"anchor", true}, {"layer"}, {"left"}, {"match"}, {"right"},
};

std::string LayerName(std::int32_t layer)
{
    return layer == kLayerAnnotation ? "annot" : "main";
}

} // namespace

int ParseKwicOptions(const Arguments& args, KwicOptions& options)
{
    static constexpr std::string_view kSorts[] = {"page", "left", "right"};
    static const std::string contextNeeds = NumberNeeds(0, kMaxContextChars);
    const OptionRule own[] = {{"--context", contextNeeds}, {"--sort", "page, left or right"}};
    std::vector<GivenOption> given;
    if (const int code = ParseSearchOptions(args, options.search, kCommand, own, &given))
        return code;
    if (const int code = TakeTableForm(kCommand, options.search.form, options.form))
        return code;
    std::string sort = "page";
    for (const GivenOption& option : given) {
        const int code = option.name == "--context" ? TakeNumberOption(kCommand, option, 0, kMaxContextChars,
                                                                       options.context)
                                                    : TakeChoiceOption(kCommand, option, kSorts, sort);
        if (code)
            return code;
    }
    options.order = sort == "left" ? OccurrenceOrder::Left
                    : sort == "right" ? OccurrenceOrder::Right
                                      : OccurrenceOrder::Page;
    return 0;
}

KwicWriter::KwicWriter(TableForm form, std::int32_t pages, std::int64_t places, bool qualifiedIds)
    : m_form(form), m_columns(qualifiedIds ? std::span<const TableColumn>(kShelfColumns) : kColumns), m_pages(pages),
      m_places(places)
{
    Write(FormatHeader(form, m_columns));
}

void KwicWriter::Row(const SearchNodeTag& record, std::string_view pageId, std::int32_t anchor, std::int32_t layer,
                     std::string_view left, std::string_view match, std::string_view right)
{
    const std::string fields[] = {
        Utf8(record.strCategory), Utf8(record.strTitle), Utf8(record.strVolume),
        std::to_string(record.nPageNo), std::string(pageId), std::to_string(anchor),
        LayerName(layer), std::string(left), std::string(match), std::string(right)};
    Write(FormatRow(m_form, m_columns, fields));
    ++m_rows;
}

void KwicWriter::Totals() const
{
    if (m_form != TableForm::Plain)
        return;
    Write(FormatSummary(m_pages, static_cast<std::int32_t>(m_places)) + "用例 " + std::to_string(m_rows) + " 件。\n");
}

} // namespace vesk::tool
