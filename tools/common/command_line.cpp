#include "common/command_line.h"

#include <algorithm>
#include <cstdio>

namespace vesk::tool {
namespace {

const OptionRule* FindRule(std::span<const OptionRule> rules, std::string_view name)
{
    const auto it = std::find_if(rules.begin(), rules.end(), [&](const OptionRule& rule) { return rule.name == name; });
    return it == rules.end() ? nullptr : &*it;
}

bool IsOption(std::string_view arg, DashWords dashWords)
{
    if (arg.size() < 2 || arg[0] != '-')
        return false;
    return arg[1] == '-' || dashWords == DashWords::Options;
}

} // namespace

std::string UnknownOption(std::string_view arg)
{
    std::string shown = "unknown option \"";
    for (const char c : arg) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown + "\"";
}

bool ReadCommandLine(std::span<const std::string> args, std::span<const OptionRule> rules, DashWords dashWords,
                     ReadArguments& read, std::string& problem)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            read.operands.insert(read.operands.end(), args.begin() + static_cast<std::ptrdiff_t>(i + 1), args.end());
            break;
        }
        if (!IsOption(arg, dashWords)) {
            read.operands.push_back(arg);
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string_view name = std::string_view(arg).substr(0, equals);
        const OptionRule* rule = FindRule(rules, name);
        if (!rule) {
            problem = UnknownOption(name);
            return false;
        }
        GivenOption given{rule->name, {}};
        if (rule->value.empty()) {
            if (equals != std::string::npos) {
                problem = std::string(rule->name) + " takes no value";
                return false;
            }
        } else if (equals != std::string::npos) {
            given.value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            given.value = args[++i];
        } else {
            problem = std::string(rule->name) + " needs " + std::string(rule->value);
            return false;
        }
        read.options.push_back(std::move(given));
    }
    return true;
}

} // namespace vesk::tool
