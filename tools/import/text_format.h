#pragma once
// One plain-text file into the text of one volume: lines into paragraphs
// (line_paragraphs.h), bracketed notes, and page breaks at a form feed or at
// a line matching the page-break pattern (the line itself is left out and
// names the page).
#include "import/import_problems.h"
#include "import/note_brackets.h"
#include "import/page_break_pattern.h"
#include "import/volume_text.h"

#include <memory>
#include <string>

namespace vesk::import {

struct TextFormatOptions {
    std::vector<BracketPair> noteBrackets;
    std::shared_ptr<const PageBreakPattern> pageBreak;
};

// Reads decoded UTF-8 text; what it finds wrong goes into problems. A file
// with no text is a warning (kind empty-file) and out.hasText is false.
// False when an error leaves no volume to make (the pattern failed on a line).
bool ReadTextVolume(std::string_view text, const TextFormatOptions& options, VolumeText& out,
                    Problems& problems);

} // namespace vesk::import
