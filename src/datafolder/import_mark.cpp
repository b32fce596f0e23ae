#include "datafolder/import_mark.h"

#include "datafolder/folder_generation.h"
#include "fileio/exclusive_file.h"
#include "textstore/read_only_file.h"
#include "textstore/split_pieces.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFirstLine = "vesk import mark 1";
// A mark is a few hundred bytes (two paths); anything much larger is not one.
constexpr std::size_t kMaxMarkSize = 65536;

bool IsHexId(std::string_view text)
{
    if (text.size() != 16)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

std::string FormatImportMark(const ImportMark& mark)
{
    std::string out(kFirstLine);
    out += "\nimport " + mark.id + "\npart " + mark.part + "\n";
    if (!mark.source.empty())
        out += "source " + mark.source.string() + "\n";
    if (!mark.data.empty())
        out += "data " + mark.data.string() + "\n";
    if (!mark.generation.empty())
        out += "generation " + mark.generation + "\n";
    return out;
}

bool ParseImportMark(std::string_view bytes, ImportMark& mark, std::string& problem)
{
    mark = {};
    int line = 0;
    bool ok = true;
    ForEachPiece(bytes, '\n', [&](std::string_view text) {
        ++line;
        if (!ok || (text.empty() && line > 1))
            return;
        const auto bad = [&](const std::string& what) {
            problem = "line " + std::to_string(line) + ": " + what;
            ok = false;
        };
        if (line == 1) {
            if (text != kFirstLine)
                bad("not an import mark");
        } else if (text.starts_with("import ")) {
            mark.id = text.substr(7);
        } else if (text.starts_with("part ")) {
            mark.part = text.substr(5);
        } else if (text.starts_with("source ")) {
            mark.source = std::string(text.substr(7));
        } else if (text.starts_with("data ")) {
            mark.data = std::string(text.substr(5));
        } else if (text.starts_with("generation ")) {
            mark.generation = text.substr(11);
        } else {
            bad("unknown line");
        }
    });
    if (ok && (!IsHexId(mark.id) || (mark.part != "source" && mark.part != "data"))) {
        problem = "no import id or part";
        ok = false;
    }
    return ok;
}

bool ReadImportMark(const fs::path& folder, ImportMark& mark, std::string& problem)
{
    const fs::path path = folder / kImportMarkFileName;
    const std::string name(kImportMarkFileName);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        problem = errno == ENOENT ? "no import mark (" + name + ")" : name + ": cannot be read";
        return false;
    }
    ReadOnlyFile file;
    std::string bytes;
    if (!S_ISREG(st.st_mode) || !file.Open(path) || !file.ReadPrefix(kMaxMarkSize + 1, bytes) ||
        bytes.size() > kMaxMarkSize) {
        problem = name + ": cannot be read";
        return false;
    }
    std::string why;
    if (!ParseImportMark(bytes, mark, why)) {
        problem = name + ": " + why;
        return false;
    }
    return true;
}

bool WriteImportMark(const fs::path& folder, const ImportMark& mark, std::string& error)
{
    const fs::path path = folder / kImportMarkFileName;
    const int fd = fileio::CreateExclusive(path, error);
    if (fd < 0)
        return false;
    const std::string bytes = FormatImportMark(mark);
    const bool written = fileio::WriteAll(fd, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}) &&
                         ::fsync(fd) == 0;
    const int code = errno;
    if (::close(fd) != 0 || !written) {
        error = path.string() + ": cannot write: " + std::strerror(written ? errno : code);
        return false;
    }
    return true;
}

std::string CompareImportPair(const fs::path& dataFolder)
{
    ImportMark data, source;
    std::string problem;
    if (!ReadImportMark(dataFolder, data, problem) || data.part != "data" || data.source.empty())
        return {};
    // A data folder rebuilt since the import is no longer the import's: its
    // mark says nothing about the files.
    std::string markerBytes;
    FolderGeneration generation;
    if (!ReadGenerationMarker(dataFolder, markerBytes, problem) ||
        !ParseGeneration(markerBytes, generation, problem) || generation.id != data.generation)
        return {};
    std::error_code ec;
    if (!fs::is_directory(data.source, ec))
        return {};
    if (!ReadImportMark(data.source, source, problem))
        return "the source corpus " + data.source.string() + " is not the one this data folder was built from (" +
               problem + "); import again to bring them together";
    if (source.id != data.id)
        return "the source corpus " + data.source.string() + " is from another import (" + source.id +
               ") than this data folder (" + data.id + "); import again to bring them together";
    return {};
}

} // namespace vesk
