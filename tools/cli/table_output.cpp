#include "cli/table_output.h"

#include "common/options.h"
#include "common/standard_output.h"
#include "textstore/code_converter.h"

#include <algorithm>
#include <cstdio>

namespace vesk::tool {
namespace {

int Usage(const char* command, const std::string& why)
{
    std::fprintf(stderr, "vesk-tool %s: %s\n", command, why.c_str());
    return kExitUsage;
}

} // namespace

int TakeTableForm(const char* command, OutputForm output, TableForm& form)
{
    switch (output) {
    case OutputForm::Table: form = TableForm::Plain; return 0;
    case OutputForm::Tsv: form = TableForm::Tsv; return 0;
    case OutputForm::Csv: form = TableForm::Csv; return 0;
    case OutputForm::Json: form = TableForm::Json; return 0;
    case OutputForm::Raw: break;
    }
    return Usage(command, std::string("--raw is not a ") + command + " option");
}

std::string NumberNeeds(std::int64_t min, std::int64_t max)
{
    return "a number from " + std::to_string(min) + " to " + std::to_string(max);
}

int TakeNumberOption(const char* command, const GivenOption& option, std::int64_t min, std::int64_t max,
                     std::int64_t& value)
{
    std::uint64_t number = 0;
    if (!ParseNumber(option.value, number) || number > static_cast<std::uint64_t>(max) ||
        static_cast<std::int64_t>(number) < min)
        return Usage(command, std::string(option.name) + " needs " + NumberNeeds(min, max));
    value = static_cast<std::int64_t>(number);
    return 0;
}

int TakeChoiceOption(const char* command, const GivenOption& option, std::span<const std::string_view> choices,
                     std::string& value)
{
    if (std::find(choices.begin(), choices.end(), option.value) == choices.end()) {
        std::string why = std::string(option.name) + " needs ";
        for (std::size_t i = 0; i < choices.size(); ++i)
            why += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + std::string(choices[i]);
        return Usage(command, why);
    }
    value = option.value;
    return 0;
}

std::string Utf8(const std::u16string& text)
{
    std::string out;
    Utf16ToUtf8(text, out, true);
    return out;
}

void Write(const std::string& text)
{
    Out().Write(text);
}

} // namespace vesk::tool
