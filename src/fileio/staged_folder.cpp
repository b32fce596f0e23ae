#include "fileio/staged_folder.h"

#include "fileio/exclusive_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk::fileio {
namespace {

namespace fs = std::filesystem;

std::string TempPrefix(const fs::path& target, std::string_view tag)
{
    std::string prefix(".");
    prefix.append(target.filename().string()).append(".").append(tag).append("-");
    return prefix;
}

fs::path ParentOf(const fs::path& target)
{
    return target.parent_path().empty() ? fs::path(".") : target.parent_path();
}

} // namespace

void RemoveStaleTemporaries(const fs::path& target, std::string_view tag)
{
    const fs::path parent = ParentOf(target);
    const std::string prefix = TempPrefix(target, tag);
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->path().filename().string().starts_with(prefix) || !it->is_directory(ec) || it->is_symlink(ec))
            continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::error_code removeError;
            fs::remove_all(it->path(), removeError);
        }
        ::close(fd);
    }
}

StagedFolder::StagedFolder(std::string tag, std::string notEmptyHint, std::string otherWriters)
    : m_tag(std::move(tag)), m_notEmptyHint(std::move(notEmptyHint)), m_otherWriters(std::move(otherWriters))
{
}

StagedFolder::~StagedFolder()
{
    if (!m_committed)
        Abandon();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

StagedFolder::Outcome StagedFolder::Prepare(const fs::path& target, bool replace, const ReplaceableFn& replaceable,
                                            std::string& error)
{
    m_target = target;
    while (m_target.has_filename() == false && m_target.has_parent_path() && m_target != m_target.parent_path())
        m_target = m_target.parent_path();  // "out/" names "out"
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(m_target, ec);
    if (fs::is_symlink(status)) {
        error = m_target.string() + " is a symbolic link; name the folder itself";
        return Outcome::refused;
    }
    if (fs::exists(status) && !fs::is_directory(status)) {
        error = m_target.string() + " exists and is not a folder";
        return Outcome::refused;
    }
    // The final name is locked before anything else: a second writer of it
    // is turned away here, before it does any work.
    if (!fs::exists(status)) {
        if (::mkdir(m_target.c_str(), 0755) == 0)
            m_madeTarget = true;
        else if (errno != EEXIST) {
            error = m_target.string() + ": cannot create the folder: " + std::strerror(errno);
            return Outcome::failed;
        }
    }
    if (!m_targetLock.Acquire(m_target, error)) {
        if (m_targetLock.WasBusy() && !m_otherWriters.empty())
            error = m_target.string() + " is being written by " + m_otherWriters + "; try again when it has finished";
        m_madeTarget = false;  // another writer's folder now, or none to remove
        return Outcome::failed;
    }
    if (!fs::is_empty(m_target, ec)) {
        if (!replace) {
            error = m_target.string() + " is not empty" +
                    (m_notEmptyHint.empty() ? std::string() : " (" + m_notEmptyHint + ")");
            return Outcome::refused;
        }
        std::string why;
        if (!replaceable(m_target, why)) {
            error = m_target.string() + " is not replaced: " + why;
            return Outcome::refused;
        }
        m_exchange = true;
    }
    RemoveStaleTemporaries(m_target, m_tag);
    std::string pattern = (ParentOf(m_target) / (TempPrefix(m_target, m_tag) + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        error = m_target.string() + ": cannot create a folder beside it: " + std::strerror(errno);
        return Outcome::failed;
    }
    m_temp = pattern;
    m_lockFd = ::open(m_temp.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_lockFd < 0 || ::flock(m_lockFd, LOCK_EX) != 0) {
        error = m_temp.string() + ": cannot lock the folder: " + std::strerror(errno);
        return Outcome::failed;
    }
    ::fchmod(m_lockFd, 0755);
    return Outcome::ready;
}

bool StagedFolder::Commit(std::string& error)
{
    if (::syncfs(m_lockFd) != 0) {
        error = m_temp.string() + ": cannot flush the files: " + std::strerror(errno);
        return false;
    }
    if (m_exchange) {
        if (::renameat2(AT_FDCWD, m_temp.c_str(), AT_FDCWD, m_target.c_str(), RENAME_EXCHANGE) != 0) {
            error = m_target.string() + ": cannot replace it: " + std::strerror(errno);
            return false;
        }
        // The temporary name now holds the earlier folder.
        std::error_code ec;
        fs::remove_all(m_temp, ec);
    } else if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        error = m_target.string() + ": cannot put the folder in place: " + std::strerror(errno);
        return false;
    }
    m_committed = true;
    // In place now; whether the rename itself is on disk is the folder's sync.
    return SyncFolder(ParentOf(m_target), error);
}

void StagedFolder::Abandon()
{
    if (m_committed)
        return;
    if (!m_temp.empty()) {
        std::error_code ec;
        if (fs::remove_all(m_temp, ec) == static_cast<std::uintmax_t>(-1))
            fs::remove_all(m_temp, ec);  // once more past an entry that failed
        m_temp.clear();
    }
    // A final folder this writer made is still empty: it goes too.
    if (m_madeTarget) {
        ::rmdir(m_target.c_str());
        m_madeTarget = false;
    }
}

} // namespace vesk::fileio
