#include "import/input_tree.h"

#include <algorithm>
#include <cerrno>
#include <tuple>

namespace vesk::import {
namespace {

namespace fs = std::filesystem;

struct Entry {
    fs::path path;
    bool isDir;
    bool numbered;
    unsigned long long number;
    std::string name;
};

bool EndsWithNoCase(const std::string& text, const std::string& suffix)
{
    if (text.size() < suffix.size())
        return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<long>(suffix.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                  std::tolower(static_cast<unsigned char>(b)); });
}

Entry MakeEntry(const fs::path& path, bool isDir)
{
    Entry entry{path, isDir, false, 0, path.filename().string()};
    const std::string stem = isDir ? entry.name : path.stem().string();
    std::size_t digits = 0;
    while (digits < stem.size() && digits < 18 && stem[digits] >= '0' && stem[digits] <= '9')
        ++digits;
    if (digits > 0) {
        entry.numbered = true;
        entry.number = std::stoull(stem.substr(0, digits));
    }
    return entry;
}

struct Walker {
    const ScanRules& rules;
    fs::path root;                     // the input with its links resolved
    std::vector<fs::path> chain;       // the folders being walked, resolved
    std::vector<InputFile>& files;
    std::vector<int>& depths;
    Problems& skipped;

    void Skip(const fs::path& path, Severity severity, std::string_view kind, std::string message)
    {
        skipped.push_back({severity, std::string(kind), path.string(), 0, std::move(message)});
    }

    // Whether the entry is to be looked at; its kind in isDir/isFile.
    bool Admit(const fs::directory_entry& entry, bool& isDir, bool& isFile)
    {
        std::error_code ec;
        const fs::file_status own = entry.symlink_status(ec);
        const fs::file_status target = entry.status(ec);
        if (fs::is_symlink(own)) {
            if (ec || !fs::exists(target)) {
                Skip(entry.path(), Severity::Warning, "skipped-entry",
                     ec.value() == ELOOP ? "a symbolic link loop; skipped" : "a symbolic link to nothing; skipped");
                return false;
            }
            const fs::path resolved = fs::canonical(entry.path(), ec);
            if (ec) {
                Skip(entry.path(), Severity::Warning, "skipped-entry",
                     "a symbolic link that cannot be followed (" + ec.message() + "); skipped");
                return false;
            }
            if (!rules.allowOutsideLinks && !LiesBelow(resolved, root)) {
                Skip(entry.path(), Severity::Error, "link-outside",
                     "a symbolic link leading out of the input (to " + resolved.string() +
                         "); --allow-outside-links allows it");
                return false;
            }
            if (fs::is_directory(target) && std::ranges::find(chain, resolved) != chain.end()) {
                Skip(entry.path(), Severity::Warning, "skipped-entry",
                     "a symbolic link to a folder above it; not walked");
                return false;
            }
        }
        isDir = fs::is_directory(target);
        isFile = fs::is_regular_file(target);
        if (!isDir && !isFile) {
            Skip(entry.path(), Severity::Warning, "skipped-entry", SpecialKind(entry.path()) + ", not a file; skipped");
            return false;
        }
        return true;
    }

    bool Walk(const fs::path& folder, int maxDepth, std::vector<std::string>& trail, std::string& error)
    {
        std::vector<Entry> entries;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.starts_with("."))
                continue;
            bool isDir = false, isFile = false;
            if (!Admit(*it, isDir, isFile))
                continue;
            if (isDir)
                entries.push_back(MakeEntry(it->path(), true));
            else if (EndsWithNoCase(name, rules.extension))
                entries.push_back(MakeEntry(it->path(), false));
        }
        if (ec) {
            error = folder.string() + ": cannot read the folder: " + ec.message();
            return false;
        }
        std::ranges::sort(entries, [](const Entry& a, const Entry& b) {
            return std::tuple(!a.numbered, a.number, a.name) < std::tuple(!b.numbered, b.number, b.name);
        });
        for (const Entry& entry : entries) {
            if (!entry.isDir) {
                files.push_back({entry.path, trail, DisplayName(entry.path, true)});
                depths.push_back(static_cast<int>(trail.size()));
                continue;
            }
            std::error_code resolveError;
            chain.push_back(fs::canonical(entry.path, resolveError));
            bool ok = true;
            if (static_cast<int>(trail.size()) >= maxDepth) {
                // Deeper folders matter only when they hold texts.
                const std::size_t before = files.size();
                std::vector<std::string> deeper = trail;
                deeper.push_back(DisplayName(entry.path, false));
                ok = Walk(entry.path, 1000, deeper, error);
                if (ok && files.size() > before) {
                    error = files[before].path.string() +
                            ": the folders are deeper than category / work / volume allow";
                    ok = false;
                }
            } else {
                trail.push_back(DisplayName(entry.path, false));
                ok = Walk(entry.path, maxDepth, trail, error);
                trail.pop_back();
            }
            chain.pop_back();
            if (!ok)
                return false;
        }
        return true;
    }

    static bool LiesBelow(const fs::path& path, const fs::path& folder)
    {
        const auto [folderEnd, pathAt] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
        return folderEnd == folder.end();
    }
};

} // namespace

std::string DisplayName(const fs::path& entry, bool isFile)
{
    const std::string stem = isFile ? entry.stem().string() : entry.filename().string();
    std::size_t i = 0;
    while (i < stem.size() && stem[i] >= '0' && stem[i] <= '9')
        ++i;
    if (i == 0)
        return stem;
    // Separators after the number: blanks, "_", "-", ".", "、", "．" and the ideographic space.
    std::string_view rest = std::string_view(stem).substr(i);
    for (bool more = true; more && !rest.empty();) {
        more = false;
        for (std::string_view sep : {" ", "_", "-", ".", "\xE3\x80\x81", "\xEF\xBC\x8E", "\xE3\x80\x80"}) {
            if (rest.starts_with(sep)) {
                rest.remove_prefix(sep.size());
                more = true;
            }
        }
    }
    return rest.empty() ? stem : std::string(rest);
}

fs::path InputNamePath(const fs::path& input)
{
    fs::path path = input.lexically_normal();
    if (!path.has_filename() && path.has_parent_path() && path != path.root_path())
        path = path.parent_path();  // "texts/" names texts
    const std::string last = path.filename().string();
    if (last.empty() || last == "." || last == "..") {
        std::error_code ec;
        const fs::path resolved = fs::weakly_canonical(fs::absolute(input, ec), ec);
        if (!ec && resolved.has_filename())
            return resolved;
    }
    return path;
}

std::string SpecialKind(const fs::path& entry)
{
    std::error_code ec;
    const fs::file_status status = fs::status(entry, ec);
    switch (status.type()) {
    case fs::file_type::regular:
    case fs::file_type::directory: return {};
    case fs::file_type::fifo: return "a FIFO";
    case fs::file_type::socket: return "a socket";
    case fs::file_type::character:
    case fs::file_type::block: return "a device";
    case fs::file_type::not_found:
        return fs::is_symlink(fs::symlink_status(entry, ec)) ? "a symbolic link to nothing" : "missing";
    default: return "not a file or folder";
    }
}

bool ScanInput(const fs::path& input, const ScanRules& rules, std::vector<InputFile>& files, int& depth,
               Problems& skipped, std::string& error)
{
    files.clear();
    depth = 0;
    std::error_code ec;
    if (fs::is_regular_file(input, ec)) {
        files.push_back({input, {}, DisplayName(InputNamePath(input), true)});
        return true;
    }
    if (!fs::is_directory(input, ec)) {
        const std::string kind = SpecialKind(input);
        error = input.string() + (kind == "missing" ? ": no such file or folder" : ": " + kind + ", not a file or folder");
        return false;
    }
    std::vector<int> depths;
    Walker walker{rules, fs::canonical(input, ec), {}, files, depths, skipped};
    walker.chain.push_back(walker.root);
    std::vector<std::string> trail;
    if (!walker.Walk(input, rules.maxDepth, trail, error))
        return false;
    if (files.empty()) {
        error = input.string() + ": no files ending in " + rules.extension;
        return false;
    }
    depth = *std::ranges::max_element(depths);
    for (std::size_t k = 0; k < files.size(); ++k) {
        if (depths[k] != depth) {
            error = files[k].path.string() + ": lies " + std::to_string(depths[k]) +
                    " folder(s) deep where the other texts lie " + std::to_string(depth) +
                    " deep; put every text at the same depth";
            return false;
        }
    }
    return true;
}

} // namespace vesk::import
