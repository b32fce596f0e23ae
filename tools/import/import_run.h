#pragma once
// The import itself: every input read in its format, its volumes cut into
// pages and written as a source corpus into a folder (the caller's
// temporary one). Progress goes out as "progress read DONE TOTAL" lines.
//
// Problems in the input (import_problems.h) are reported as they are found
// and the import goes on: a warning leaves its sound choice in the output,
// an error leaves its file out, and once there is an error the rest is only
// read (nothing more written), so one run names every problem; the import
// then fails. At most kMaxReported problems are passed on, the rest counted.
#include "import/import_problems.h"
#include "import/note_brackets.h"
#include "import/page_break_pattern.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace vesk::import {

enum class Format { Text, Tei, Kanripo };

struct ImportOptions {
    Format format = Format::Text;
    std::vector<std::filesystem::path> inputs;
    std::string category;              // empty: each input's own name
    std::string encoding;              // empty: UTF-8 unless a byte-order mark says otherwise
    std::vector<BracketPair> noteBrackets = {{"（", "）"}, {"〔", "〕"}};
    std::shared_ptr<const PageBreakPattern> pageBreak;
    std::uint32_t pageChars = 1000;
    bool keepLines = false;
    std::filesystem::path variants;    // copied as yitizi.txt when given
    bool strict = false;               // every warning is an error
    bool teiNotes = false;             // TEI: notes of <back> pointing into the text as annotations
    bool shelf = false;                // split into members of a shelf when one folder is too small
    bool allowOutsideLinks = false;    // follow links that lead out of an input
};

// The largest input file read (text and Kanripo files are read whole).
inline constexpr std::uint64_t kMaxInputFileBytes = std::uint64_t(1) << 30;

inline constexpr std::size_t kMaxReported = 300;

struct ImportReport {
    std::size_t files = 0, volumes = 0;
    std::uint64_t pages = 0;
    std::size_t warnings = 0, errors = 0;
    // The member source corpora (folders of the source folder) when the
    // import was split into a shelf's members; empty otherwise.
    std::vector<std::string> members;
};

struct ImportHooks {
    ProblemFn problem;
    std::function<void(std::size_t done, std::size_t total)> progress;
};

// Writes the source corpus into sourceDir (which exists and is empty).
// False with error: one line, the last word on a failed import (each
// problem went to hooks.problem before).
bool RunImport(const ImportOptions& options, const std::filesystem::path& sourceDir, const ImportHooks& hooks,
               ImportReport& report, std::string& error);

} // namespace vesk::import
