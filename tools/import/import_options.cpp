#include "import/import_options.h"

#include "common/command_line.h"
#include "import/paginate.h"
#include "import/text_decoding.h"

namespace vesk::import {
namespace {

// Only blanks: ASCII white space and ideographic spaces (U+3000).
bool IsBlank(std::string_view text)
{
    while (!text.empty()) {
        if (text.starts_with("\xE3\x80\x80"))
            text.remove_prefix(3);
        else if (text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r'))
            text.remove_prefix(1);
        else
            return false;
    }
    return true;
}

} // namespace

const char* const kUsage =
    "usage: vesk-import --from text|tei|kanripo [--build OUT_DATA_DIR] [--category NAME]\n"
    "                   [--encoding ENC] [--page-break REGEX] [--page-chars N]\n"
    "                   [--note-brackets PAIRS] [--keep-lines] [--variants FILE]\n"
    "                   [--tei-notes omit|annot] [--strict] [--allow-outside-links]\n"
    "                   [--force] [--shelf] [--progress] INPUT... OUT_SOURCE_DIR\n";

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& line, std::string& problem)
{
    static constexpr tool::OptionRule kOptions[] = {
        {"-h"},
        {"--help"},
        {"--from", "text, tei or kanripo"},
        {"--build", "a folder"},
        {"--category", "a name"},
        {"--encoding", "an encoding"},
        {"--page-break", "a regular expression"},
        {"--page-chars", "a number"},
        {"--note-brackets", "pairs of characters"},
        {"--strict"},
        {"--tei-notes", "omit or annot"},
        {"--keep-lines"},
        {"--variants", "a FILE"},
        {"--allow-outside-links"},
        {"--force"},
        {"--shelf"},
        {"--progress"},
    };
    // Help is given whatever else the line holds.
    for (const std::string& arg : args) {
        if (arg == "--")
            break;
        if (arg == "-h" || arg == "--help") {
            line.help = true;
            return true;
        }
    }
    tool::ReadArguments read;
    if (!tool::ReadCommandLine(args, kOptions, tool::DashWords::Options, read, problem))
        return false;
    std::vector<std::string>& positional = read.operands;
    bool haveFormat = false;
    for (const tool::GivenOption& option : read.options) {
        const std::string_view arg = option.name;
        const std::string& v = option.value;
        if (arg == "--from") {
            if (v == "text") line.import.format = Format::Text;
            else if (v == "tei") line.import.format = Format::Tei;
            else if (v == "kanripo") line.import.format = Format::Kanripo;
            else {
                problem = "--from takes text, tei or kanripo, not \"" + v + "\"";
                return false;
            }
            haveFormat = true;
        } else if (arg == "--build") {
            line.dataOut = v;
        } else if (arg == "--category") {
            line.import.category = v;
            if (IsBlank(line.import.category)) {
                problem = "--category needs a name that is not blank";
                return false;
            }
        } else if (arg == "--encoding") {
            line.import.encoding = v;
            if (!IsKnownEncoding(line.import.encoding)) {
                problem = "unknown encoding \"" + line.import.encoding + "\"";
                return false;
            }
        } else if (arg == "--page-break") {
            std::string why;
            if (!PageBreakPattern::Compile(v, line.import.pageBreak, why)) {
                problem = "--page-break: \"" + v + "\" is not a valid regular expression (" + why + ")";
                return false;
            }
            if (line.import.pageBreak->MatchesEveryLine()) {
                problem = "--page-break: \"" + v +
                          "\" matches every line, so every line would become a page of its own";
                return false;
            }
        } else if (arg == "--page-chars") {
            unsigned long n = 0;
            std::size_t used = 0;
            try {
                n = std::stoul(v, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used != v.size() || n < 1 || n > kMaxPagePositions / 2) {
                problem = "--page-chars takes a number from 1 to " + std::to_string(kMaxPagePositions / 2);
                return false;
            }
            line.import.pageChars = static_cast<std::uint32_t>(n);
        } else if (arg == "--note-brackets") {
            if (!ParseBracketPairs(v, line.import.noteBrackets)) {
                problem = "--note-brackets takes pairs of characters, such as \"（）〔〕\"";
                return false;
            }
            for (const BracketPair& pair : line.import.noteBrackets) {
                if (pair.open == pair.close) {
                    problem = "--note-brackets: \"" + pair.open + pair.close +
                              "\" opens and closes with the same character, so an opener cannot be told "
                              "from a closer; give two different characters";
                    return false;
                }
            }
        } else if (arg == "--strict") {
            line.import.strict = true;
        } else if (arg == "--tei-notes") {
            if (v != "omit" && v != "annot") {
                problem = "--tei-notes takes omit or annot, not \"" + v + "\"";
                return false;
            }
            line.import.teiNotes = v == "annot";
        } else if (arg == "--keep-lines") {
            line.import.keepLines = true;
        } else if (arg == "--variants") {
            line.import.variants = v;
        } else if (arg == "--allow-outside-links") {
            line.import.allowOutsideLinks = true;
        } else if (arg == "--force") {
            line.force = true;
        } else if (arg == "--shelf") {
            line.import.shelf = true;
        } else if (arg == "--progress") {
            line.progress = true;
        }
    }
    // A data folder built from an import too large for one is a shelf of
    // several: the reader and vesk-tool read either. Without --build the
    // source corpus is split only when asked (vesk-build --shelf builds it).
    if (line.dataOut)
        line.import.shelf = true;
    if (!haveFormat) {
        problem = "--from text|tei|kanripo is required";
        return false;
    }
    if (positional.size() < 2) {
        problem = "expected INPUT... and OUT_SOURCE_DIR";
        return false;
    }
    line.sourceOut = positional.back();
    positional.pop_back();
    for (const std::string& input : positional)
        line.import.inputs.emplace_back(input);
    return true;
}

} // namespace vesk::import
