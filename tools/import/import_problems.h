#pragma once
// What the import finds wrong with its input, as one record each: a warning
// (the import goes on and makes a sound choice, e.g. an empty file gives no
// volume) or an error (no sound choice: the import reads every other file,
// so that one run lists all such problems, and then writes nothing). Each
// has a kind, a fixed word the reader's import dialog and scripts can rely
// on (the table in docs/importing.md), the file and line it concerns, and a
// message in English for people.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::import {

enum class Severity { Warning, Error };

struct Problem {
    Severity severity = Severity::Warning;
    std::string kind;
    std::string file;  // empty: the import as a whole
    int line = 0;      // 0: the file as a whole
    std::string message;
};

// The problems a reader finds in one file; the importer adds the file.
using Problems = std::vector<Problem>;
using ProblemFn = std::function<void(const Problem&)>;

inline void Warn(Problems& problems, std::string_view kind, int line, std::string message)
{
    problems.push_back({Severity::Warning, std::string(kind), {}, line, std::move(message)});
}

inline void Fail(Problems& problems, std::string_view kind, int line, std::string message)
{
    problems.push_back({Severity::Error, std::string(kind), {}, line, std::move(message)});
}

// "FILE: line N: message" (parts left out when not known).
std::string Describe(const Problem& problem);

// The machine-readable line of --progress mode, without its line end:
// "problem<TAB>warning|error<TAB>KIND<TAB>FILE<TAB>LINE<TAB>MESSAGE"; tabs
// and line ends inside the fields become spaces.
std::string MachineLine(const Problem& problem);

} // namespace vesk::import
