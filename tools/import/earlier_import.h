#pragma once
// What `vesk-import --force` may replace: a folder that an earlier import put
// in place and that holds nothing else. Such a folder carries the import
// mark (datafolder/import_mark.h) of its part, and every entry in it is one
// the importer writes there:
//   source corpus: vesk-import-mark, contents.txt, yitizi.txt and the page tree
//                  cNNNN/wNNNN/vNNNN/NNNN.htm;
//   data folder:   vesk-import-mark, vesk-generation and the data files the
//                  builder writes (docs/formats.md).
// Anything else (the user's notes, programs beside a data folder, a link)
// keeps the folder from being replaced, so --force never deletes a file the
// importer did not write.
#include <filesystem>
#include <string>
#include <string_view>

namespace vesk::import {

// True when folder holds an earlier import's part ("source" or "data") and
// nothing else. False with why set to one line: no mark, a mark of the other
// part, or a few of the entries that are not the importer's.
bool HoldsOnlyAnImport(const std::filesystem::path& folder, std::string_view part, std::string& why);

} // namespace vesk::import
