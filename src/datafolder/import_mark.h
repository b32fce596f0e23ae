#pragma once
// The import mark "vesk-import-mark": a small text file vesk-import writes into
// each folder it puts in place (the source corpus and, with --build, the data
// folder). It says that the folder is the importer's own work, which is the
// only kind of folder `vesk-import --force` replaces, and it pairs the two
// folders of one import: both carry the same import id, and the data folder's
// mark names the generation of the data files it was built with.
//
//   vesk import mark 1
//   import 3f09c2d4a1b87e65     (16 hex digits, new with every import)
//   part data                   ("source" or "data")
//   source /abs/path/source     (the source corpus of this import)
//   data /abs/path/data         (the data folder of this import, when built)
//   generation 0a1b2c3d4e5f6071 (data part only: the builder's generation id)
//
// The two folders are renamed into place one after the other; a process
// killed between the renames leaves a new source corpus beside the old data
// folder. CompareImportPair finds that from the marks.
#include <filesystem>
#include <string>
#include <string_view>

namespace vesk {

inline constexpr std::string_view kImportMarkFileName = "vesk-import-mark";

struct ImportMark {
    std::string id;          // 16 hex digits
    std::string part;        // "source" or "data"
    std::filesystem::path source, data;
    std::string generation;  // data part: the generation id of its files
};

std::string FormatImportMark(const ImportMark& mark);
// False with problem set when bytes are not a mark.
bool ParseImportMark(std::string_view bytes, ImportMark& mark, std::string& problem);

// Reads folder's mark. False with problem set when there is none (problem
// then says so) or it cannot be read or parsed.
bool ReadImportMark(const std::filesystem::path& folder, ImportMark& mark, std::string& problem);

// Writes folder's mark as a new file (never over an existing one or through
// a link), synced. False with a one-line error.
bool WriteImportMark(const std::filesystem::path& folder, const ImportMark& mark, std::string& error);

// For a data folder written by an import: whether the source corpus its
// mark names still holds the same import. Returns an empty string when they
// match or nothing can be said (no mark, no source corpus at the named
// place); otherwise one line that says how they differ.
std::string CompareImportPair(const std::filesystem::path& dataFolder);

} // namespace vesk
