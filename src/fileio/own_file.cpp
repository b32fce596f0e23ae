#include "fileio/own_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk::fileio {
namespace {

std::string Describe(const std::filesystem::path& path, const char* what, int error = 0)
{
    std::string line = path.string() + ": " + what;
    if (error != 0)
        line += std::string(" (") + std::strerror(error) + ")";
    return line;
}

OwnFile Fail(const std::filesystem::path& path, OwnFileState state, const char* what, int error)
{
    OwnFile file;
    file.state = state;
    file.error = error;
    file.what = Describe(path, what, error);
    return file;
}

// Closes the descriptor when it goes out of scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

OwnFile ReadOwnFile(const std::filesystem::path& path, std::size_t maxBytes)
{
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0) {
        if (errno == ENOENT)
            return {};
        return Fail(path, errno == EACCES ? OwnFileState::NoPermission : OwnFileState::Failed, "cannot be looked at",
                    errno);
    }
    if (!S_ISREG(link.st_mode))
        return Fail(path, OwnFileState::NotRegular,
                    S_ISLNK(link.st_mode) ? "is a symbolic link, not a file" : "is not a regular file", 0);
    // O_NONBLOCK: should the name have become a FIFO since lstat, open
    // returns at once; O_NOFOLLOW: nor is a symlink followed.
    Descriptor in{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY)};
    if (in.fd < 0) {
        const int error = errno;
        if (error == EACCES || error == EPERM)
            return Fail(path, OwnFileState::NoPermission, "may not be read", error);
        if (error == ELOOP)
            return Fail(path, OwnFileState::NotRegular, "is a symbolic link, not a file", 0);
        if (error == ENOENT)
            return {};
        return Fail(path, OwnFileState::Failed, "cannot be opened", error);
    }
    struct stat opened {};
    if (::fstat(in.fd, &opened) != 0)
        return Fail(path, OwnFileState::Failed, "cannot be looked at", errno);
    if (!S_ISREG(opened.st_mode))
        return Fail(path, OwnFileState::NotRegular, "is not a regular file", 0);
    if (opened.st_size < 0 || static_cast<std::uintmax_t>(opened.st_size) > maxBytes)
        return Fail(path, OwnFileState::TooLarge, "is larger than the program ever writes it", 0);
    OwnFile file;
    file.state = OwnFileState::Read;
    // The size fstat gave is a hint; what is read is bounded by the limit.
    file.bytes.reserve(static_cast<std::size_t>(opened.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(in.fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Fail(path, OwnFileState::Failed, "cannot be read", errno);
        if (got == 0)
            break;
        if (static_cast<std::size_t>(got) > maxBytes - file.bytes.size())
            return Fail(path, OwnFileState::TooLarge, "is larger than the program ever writes it", 0);
        file.bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return file;
}

std::filesystem::path MoveAside(const std::filesystem::path& path, const std::string& suffix, std::string& error)
{
    std::filesystem::path aside = path;
    aside += suffix;
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
        return aside;
    int failure = errno;
    // A file system without RENAME_NOREPLACE: a hard link to the name itself
    // (a symlink stays a symlink) cannot replace anything either.
    if (failure == EINVAL) {
        if (::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), 0) != 0) {
            failure = errno;
        } else if (::unlink(path.c_str()) == 0) {
            return aside;
        } else {
            failure = errno;
            ::unlink(aside.c_str());
        }
    }
    error = Describe(path, ("cannot be moved to " + aside.string()).c_str(), failure);
    return {};
}

} // namespace vesk::fileio
