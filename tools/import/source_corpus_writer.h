#pragma once
// Writes a source corpus (docs/source-corpus.md) node by node: categories,
// works and volumes in depth-first order, each volume's pages as they are
// cut, contents.txt and the variant table at the end. A category or work
// goes into the contents with its first volume (one without any leaves no
// trace). Names are made safe for contents.txt: control characters become
// spaces, and a name longer than 99 UTF-16 units is shortened to 98 and
// "…", with a warning.
//
// Once the contents outgrow one data folder (9,999 records), or when the
// caller says the import has failed, the writer stops writing pages and
// only counts, so the caller can name the count it would have needed.
//
// With splitting on (SplitIntoMembers), a corpus that outgrows one data
// folder is written as several source corpora instead, one per member of a
// shelf: the folders part-001, part-002, … of dir, each a source corpus of
// its own. A member ends, with room to spare, before a category or work
// once it holds kMemberRecords records or kMemberPageBytes bytes of pages
// (never inside a work); the category it ended in goes on in the next
// member under the same name. A corpus that fits one folder is written as
// without splitting.
#include "engine/contents_format.h"
#include "import/import_problems.h"
#include "import/paginate.h"
#include "import/volume_text.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vesk::import {

// Where a name or a volume comes from, for messages.
struct SourcePlace {
    std::string file;
    int line = 0;
};

using WarnFn = std::function<void(Problem&&)>;

inline constexpr std::size_t kMaxContentsNodes = kContentsMaxRecords;
inline constexpr std::size_t kMaxNameUnits = kContentsMaxNameUnits;
inline constexpr std::uint32_t kMaxVolumePages = 65535;
// Where a member of a split import ends: under the 9,999 records and the
// page store's 2 GiB of one data folder, with room for one more work.
inline constexpr std::size_t kMemberRecords = 9000;
inline constexpr std::uint64_t kMemberPageBytes = std::uint64_t{1536} << 20;

// The name as contents.txt can hold it (see above); where names the source
// of the name for the warning.
std::string ContentsName(std::string_view name, const SourcePlace& where, const WarnFn& warn);

class SourceCorpusWriter {
public:
    SourceCorpusWriter(std::filesystem::path dir, WarnFn warn);

    // A category with the same name as the one just before it continues
    // that one, and so does a work unless it is separate (a work of its
    // own whatever its name: a TEI file, a Kanripo text).
    void Category(std::string_view name, const SourcePlace& where);
    void Work(std::string_view name, const SourcePlace& where, bool separate = false);
    // Cuts the volume into pages and writes them; where names the source
    // file in messages. False with error when a page cannot be written or
    // the volume has too many pages.
    bool Volume(std::string_view name, const SourcePlace& where, const VolumeText& text,
                PaginateOptions options, std::string& error);
    // From now on nothing more is written, only counted.
    void StopWriting() { m_counting = true; }
    // Lets the corpus be split into members (see above); before the first volume.
    void SplitIntoMembers() { m_splitting = true; }
    // The members' folder names in order; empty when the corpus was not split.
    const std::vector<std::string>& members() const { return m_members; }
    bool Writing() const { return !m_counting; }
    // Writes yitizi.txt (when variantTable is not empty) and contents.txt.
    bool Finish(const std::string& variantTable, std::string& error);

    std::size_t volumes() const { return m_volumes; }
    std::size_t records() const { return m_totalNodes; }
    bool TooManyRecords() const { return m_nodes > kMaxContentsNodes; }
    std::uint64_t pages() const { return m_pages; }
    const std::string& currentWork() const { return m_workName; }

private:
    void AddNode(int level, const std::string& name, const std::string& folder);
    // The folder the current member's files go to (dir itself until a split).
    std::filesystem::path MemberDir() const;
    // Closes the current member (its contents.txt written) and starts the
    // next, its first node the current category again.
    bool StartMember(std::string& error);

    std::filesystem::path m_dir;
    WarnFn m_warn;
    std::string m_contents;
    std::size_t m_nodes = 0, m_volumes = 0; // m_nodes: of the current member
    std::size_t m_totalNodes = 0;
    std::uint64_t m_memberBytes = 0;
    bool m_splitting = false;
    std::vector<std::string> m_members; // part-001, … once split; the last is the current one
    std::uint64_t m_pages = 0;
    int m_categoryNumber = 0, m_workNumber = 0, m_volumeNumber = 0;
    std::string m_categoryName, m_workName;
    bool m_haveCategory = false, m_haveWork = false;
    bool m_categoryPending = false, m_workPending = false;  // in the contents with the next volume
    bool m_counting = false;
};

// Writes bytes to a new file at path (never an existing one, never through
// a symbolic link), checking every write and the close.
bool WriteNewFile(const std::filesystem::path& path, std::string_view bytes, std::string& error);

} // namespace vesk::import
