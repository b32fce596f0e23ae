#pragma once
// The one reading of a command line that vesk-build, vesk-import and
// vesk-tool share, so that their options behave alike: an option with a
// value is given as "--name VALUE" or "--name=VALUE" (the last one given
// counts for the program), a switch as "--name" alone, "--" ends the
// options, and an option the program does not take is named the same way
// everywhere ("unknown option \"--nmae\""). Each program keeps its own
// checks of the values; this only splits the words.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::tool {

// One option a program takes.
struct OptionRule {
    std::string_view name;   // "--memory", "-o"
    // What its value is, for "--memory needs a number of MiB from 1 to 4095";
    // empty for a switch, which takes no value.
    std::string_view value = {};
};

struct GivenOption {
    std::string_view name;  // as in its OptionRule
    std::string value;      // empty for a switch
};

struct ReadArguments {
    std::vector<GivenOption> options;  // in the order given
    std::vector<std::string> operands; // the other words, in order
};

// What a word that starts with a single "-" is: an option (vesk-build,
// vesk-import, vesk-tool page and render), or an operand (a keyword term
// that excludes pages, "-故鄉"). "-" alone is always an operand.
enum class DashWords { Options, Operands };

// Splits args into the options of rules and the operands. False with one
// line in problem for an option not in rules (UnknownOption), an option
// without its value ("--memory needs ..."), or a value given to a switch
// ("--force takes no value").
bool ReadCommandLine(std::span<const std::string> args, std::span<const OptionRule> rules, DashWords dashWords,
                     ReadArguments& read, std::string& problem);

// "unknown option \"NAME\"" (an option given as NAME=VALUE is named without
// its value), with control characters shown as \xNN.
std::string UnknownOption(std::string_view arg);

} // namespace vesk::tool
