#include "import/earlier_import.h"

#include "builder/builder.h"
#include "datafolder/folder_generation.h"
#include "datafolder/import_mark.h"
#include "shelf/shelf_manifest.h"

#include <algorithm>
#include <vector>

namespace vesk::import {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kNamedEntries = 3;

// prefix followed by exactly digits decimal digits, then suffix.
bool IsNumbered(std::string_view name, std::string_view prefix, std::size_t minDigits, std::size_t maxDigits,
                std::string_view suffix)
{
    if (!name.starts_with(prefix) || !name.ends_with(suffix) || name.size() < prefix.size() + suffix.size())
        return false;
    const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return digits.size() >= minDigits && digits.size() <= maxDigits &&
           std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; });
}

class Survey {
public:
    explicit Survey(fs::path root) : m_root(std::move(root)) {}

    // Walks the source corpus's page tree: level 0 is the folder itself,
    // 1 a category, 2 a work, 3 a volume.
    // A split import holds one source corpus per member, part-NNN (member
    // tells that folder is one of them).
    void Source(const fs::path& folder, int level, bool member = false)
    {
        ForEach(folder, [&](const fs::directory_entry& entry, const std::string& name, fs::file_type type) {
            const bool file = type == fs::file_type::regular, dir = type == fs::file_type::directory;
            switch (level) {
            case 0:
                if (file && (name == kImportMarkFileName || name == "contents.txt" || name == "yitizi.txt"))
                    return;
                if (dir && IsNumbered(name, "c", 4, 4, ""))
                    return Source(entry.path(), 1);
                if (dir && !member && IsNumbered(name, "part-", 3, 3, ""))
                    return Source(entry.path(), 0, true);
                break;
            case 1:
                if (dir && IsNumbered(name, "w", 4, 4, ""))
                    return Source(entry.path(), 2);
                break;
            case 2:
                if (dir && IsNumbered(name, "v", 4, 4, ""))
                    return Source(entry.path(), 3);
                break;
            default:
                if (file && IsNumbered(name, "", 4, 5, ".htm"))
                    return;
                break;
            }
            Other(entry.path(), dir);
        });
    }

    // A split import's data folder is a shelf: its manifest and one data
    // folder per member, part-NNN.
    void Data(const fs::path& folder, bool member = false)
    {
        const auto& names = build::DataFileNames();
        ForEach(folder, [&](const fs::directory_entry& entry, const std::string& name, fs::file_type type) {
            if (type == fs::file_type::regular &&
                (name == kImportMarkFileName || name == kGenerationFileName ||
                 std::ranges::find(names, name) != names.end()))
                return;
            if (!member && type == fs::file_type::regular && name == kShelfManifestName)
                return;
            if (!member && type == fs::file_type::directory && IsNumbered(name, "part-", 3, 3, ""))
                return Data(entry.path(), true);
            Other(entry.path(), type == fs::file_type::directory);
        });
    }

    bool clean() const { return m_others == 0 && m_error.empty(); }

    std::string Describe() const
    {
        if (!m_error.empty())
            return m_error;
        std::string text;
        for (const std::string& name : m_named)
            text += (text.empty() ? "" : ", ") + name;
        if (m_others > m_named.size())
            text += " and " + std::to_string(m_others - m_named.size()) + " more";
        return text;
    }

private:
    template <typename Visit>
    void ForEach(const fs::path& folder, Visit&& visit)
    {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code kind;
            const fs::file_type type = it->symlink_status(kind).type();  // a link is never the importer's
            visit(*it, it->path().filename().string(), type);
        }
        if (ec && m_error.empty())
            m_error = folder.string() + ": cannot read the folder: " + ec.message();
    }

    void Other(const fs::path& path, bool dir)
    {
        if (++m_others <= kNamedEntries)
            m_named.push_back(path.lexically_relative(m_root).string() + (dir ? "/" : ""));
    }

    fs::path m_root;
    std::vector<std::string> m_named;
    std::size_t m_others = 0;
    std::string m_error;
};

} // namespace

bool HoldsOnlyAnImport(const fs::path& folder, std::string_view part, std::string& why)
{
    ImportMark mark;
    std::string problem;
    if (!ReadImportMark(folder, mark, problem)) {
        why = "it holds no import mark (" + std::string(kImportMarkFileName) + ")";
        return false;
    }
    if (mark.part != part) {
        why = "its import mark is that of a " + (mark.part == "data" ? std::string("data folder") : "source corpus");
        return false;
    }
    Survey survey(folder);
    if (part == "data")
        survey.Data(folder);
    else
        survey.Source(folder, 0);
    if (survey.clean())
        return true;
    why = "it holds more than an earlier import: " + survey.Describe();
    return false;
}

} // namespace vesk::import
