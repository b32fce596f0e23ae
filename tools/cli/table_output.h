#pragma once
// What kwic and stats share: their output forms and the options that choose
// them, and the lines they write.
#include "cli/commands.h"
#include "cli/search_options.h"
#include "common/command_line.h"
#include "concordance/table_text.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vesk::tool {

// The table form of the search options' output form; Raw is not one: the
// usage exit code after the message "--raw is not a COMMAND option".
int TakeTableForm(const char* command, OutputForm output, TableForm& form);

// The value of option as a whole number in min .. max; returns 0, or the
// usage exit code after "NAME needs a number from MIN to MAX".
int TakeNumberOption(const char* command, const GivenOption& option, std::int64_t min, std::int64_t max,
                     std::int64_t& value);

// The value of option as one of choices; returns 0, or the usage exit code
// after "NAME needs A, B or C".
int TakeChoiceOption(const char* command, const GivenOption& option, std::span<const std::string_view> choices,
                     std::string& value);

// "NAME needs a number from MIN to MAX", what an OptionRule says of the value.
std::string NumberNeeds(std::int64_t min, std::int64_t max);

std::string Utf8(const std::u16string& text);

// Writes text to standard output as it is.
void Write(const std::string& text);

} // namespace vesk::tool
