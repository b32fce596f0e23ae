#pragma once
// A folder written under a temporary name beside its final place and put
// there in one step, so that nothing under the final name is ever half
// written:
//   - Prepare locks the final name first (FolderLock: flock on the folder,
//     made empty when it is missing), so a second writer of the same name is
//     turned away at once; the lock is held while the object lives;
//   - the temporary folder ".NAME.<tag>-XXXXXX" is made by mkdtemp (new,
//     never through a link) and locked (flock) while it is written; the tag
//     says which program writes it ("import");
//   - Commit flushes the file system, then renames it onto the final name:
//     a missing or empty folder is replaced by rename(2), an earlier folder
//     (when the caller allows it) by one exchange (renameat2
//     RENAME_EXCHANGE), after which the old folder is removed; the parent
//     folder is then synced (SyncFolder's rule: a failure fails Commit);
//   - Abandon removes it, and the final folder when Prepare made it;
//     temporary folders that an interrupted writer left behind (no longer
//     locked) are removed by the next writer of the same name.
#include "fileio/folder_lock.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace vesk::fileio {

class StagedFolder {
public:
    enum class Outcome { ready, refused, failed };
    // Whether the folder at the final place may be replaced; false with why.
    using ReplaceableFn = std::function<bool(const std::filesystem::path&, std::string& why)>;

    // tag names the temporary folders; notEmptyHint follows "NAME is not
    // empty" in parentheses when the final folder holds something and may
    // not be replaced (the writer's option that would replace it);
    // otherWriters, when given, says who else writes the name in "NAME is
    // being written by OTHERS; try again when it has finished" (else
    // FolderLock's words).
    explicit StagedFolder(std::string tag, std::string notEmptyHint = {}, std::string otherWriters = {});
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;
    ~StagedFolder();

    // Locks the final place, checks it and makes the temporary folder. The
    // final place must be missing or an empty folder; with replace, also a
    // folder that replaceable accepts. refused (a usage error: the place is
    // taken) or failed (it cannot be written, or another writer holds it),
    // each with a one-line error.
    Outcome Prepare(const std::filesystem::path& target, bool replace, const ReplaceableFn& replaceable,
                    std::string& error);
    const std::filesystem::path& temp() const { return m_temp; }
    const std::filesystem::path& target() const { return m_target; }

    bool Commit(std::string& error);
    void Abandon();

private:
    std::string m_tag, m_notEmptyHint, m_otherWriters;
    std::filesystem::path m_target, m_temp;
    FolderLock m_targetLock;  // the final name's lock
    int m_lockFd = -1;        // the temporary folder's lock
    bool m_madeTarget = false;
    bool m_exchange = false;
    bool m_committed = false;
};

// Removes the unlocked temporary folders that writers tagged tag left
// beside target.
void RemoveStaleTemporaries(const std::filesystem::path& target, std::string_view tag);

} // namespace vesk::fileio
