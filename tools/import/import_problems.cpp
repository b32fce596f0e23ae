#include "import/import_problems.h"

namespace vesk::import {
namespace {

std::string Field(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return out;
}

} // namespace

std::string Describe(const Problem& problem)
{
    std::string out = problem.file;
    if (problem.line > 0)
        out += (out.empty() ? "line " : ": line ") + std::to_string(problem.line);
    if (!out.empty())
        out += ": ";
    return out + problem.message;
}

std::string MachineLine(const Problem& problem)
{
    return "problem\t" + std::string(problem.severity == Severity::Error ? "error" : "warning") + "\t" +
           Field(problem.kind) + "\t" + Field(problem.file) + "\t" + std::to_string(problem.line) + "\t" +
           Field(problem.message);
}

} // namespace vesk::import
