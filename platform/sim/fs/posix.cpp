/*
 * Wraps Linux system calls into functions that report 0 or an errno value (minus errno for
 * openRegularFile) instead of throwing. Entries are read with statx and folders listed through a
 * descriptor. Files are written to a uniquely named temporary beside the target, optionally
 * flushed, then renamed into place, or with createOnly only where nothing is already there. Paths
 * of the form /proc/self/fd/N name items by open descriptor, and atPath turns such a path back
 * into a descriptor and name for the *at calls. FolderLock serialises read-modify-write cycles on
 * files kept in a folder.
 */
#include "platform/sim/fs/posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <random>
#include <string_view>

#include "platform/path.h"
#include "platform/sim/value/unique_fd.h"

namespace platform::sim::fs {
namespace {

// Past this a target is taken for one that will not fit: the kernel names a descriptor's item by
// at most a page of text, and a link holds less.
constexpr std::size_t kLongestLinkTarget = std::size_t{1} << 20;

std::int64_t nanoseconds(const struct statx_timestamp& time) {
    // For example, 2 s and 5 ns give 2000000005.
    return time.tv_sec * 1'000'000'000LL + time.tv_nsec;
}

}  // namespace

int writeAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, bytes + written, size - written);
        if (n < 0) {
            // An interrupted write is simply retried. A partial write advances written, and the
            // rest goes out on the next round.
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        written += static_cast<std::size_t>(n);
    }
    return 0;
}

int statItem(const std::string& path, Follow follow, ItemStat& out) {
    return statItem(AT_FDCWD, path, follow, out);
}

int statItem(int folderFd, const std::string& name, Follow follow, ItemStat& out) {
    struct statx raw {};
    // NotFinalLink makes statx report a symbolic link itself rather than its destination.
    const int flags = follow == Follow::Links ? 0 : AT_SYMLINK_NOFOLLOW;
    if (::statx(folderFd, name.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &raw) != 0) {
        return errno;
    }
    out.mode = raw.stx_mode;
    out.owner = raw.stx_uid;
    out.group = raw.stx_gid;
    out.size = raw.stx_size;
    out.device = makedev(raw.stx_dev_major, raw.stx_dev_minor);
    out.inode = raw.stx_ino;
    out.modifiedNs = nanoseconds(raw.stx_mtime);
    out.changedNs = nanoseconds(raw.stx_ctime);
    // statx leaves STATX_BTIME out of stx_mask when the file system records no birth time; birthNs
    // then stays 0 instead of taking an undefined value.
    out.birthNs = (raw.stx_mask & STATX_BTIME) != 0 ? nanoseconds(raw.stx_btime) : 0;
    return 0;
}

std::optional<ItemStat> statItem(const std::string& path, Follow follow) {
    ItemStat result;
    // An unusable path is rejected before the call, since c_str would cut it at its first NUL and
    // stat a different path.
    if (!isUsablePath(path) || statItem(path, follow, result) != 0) {
        return std::nullopt;
    }
    return result;
}

bool isUsablePath(const std::string& path) {
    return !path.empty() && path.find('\0') == std::string::npos;
}

platform::fs::Error unusablePathError(const std::string& path, const std::string& verb) {
    return platform::fs::makeError(platform::fs::ErrorCode::InvalidArgument, EINVAL, path, verb);
}

std::string absolutePath(const std::string& path) {
    if (path::isAbsolute(path)) {
        return path;
    }
    std::string folder(4096, '\0');
    if (::getcwd(folder.data(), folder.size()) == nullptr) {
        // If the current folder cannot be read, the path is taken relative to the root.
        return path::appendingComponent("/", path);
    }
    folder.resize(folder.find('\0'));
    return path::appendingComponent(folder, path);
}

namespace {

// Reads the names of an open folder and closes the descriptor.
int namesOfOpenFolder(int fd, std::vector<std::string>& names) {
    // On success the stream owns fd and closedir closes it; on failure fd has to be closed here.
    DIR* stream = ::fdopendir(fd);
    if (stream == nullptr) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    ::closedir(stream);
    return 0;
}

}  // namespace

int entryNames(const std::string& folder, std::vector<std::string>& names, int openFlags) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | openFlags);
    if (fd < 0) {
        return errno;
    }
    return namesOfOpenFolder(fd, names);
}

int entryNames(int folderFd, std::vector<std::string>& names) {
    // A fresh open of the same folder, so the caller's descriptor keeps its own position.
    const int fd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    return namesOfOpenFolder(fd, names);
}

std::string descriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

std::optional<std::string> linkTarget(const std::string& path) {
    // Most targets fit on the stack; only a longer one costs an allocation per attempt.
    std::array<char, PATH_MAX> first;  // NOLINT(cppcoreguidelines-pro-type-member-init)
    ssize_t n = ::readlink(path.c_str(), first.data(), first.size());
    if (n < 0) {
        return std::nullopt;
    }
    // readlink adds no NUL and truncates without an error, so only a count below the buffer size
    // proves the whole target was read.
    if (static_cast<std::size_t>(n) < first.size()) {
        return std::string(first.data(), static_cast<std::size_t>(n));
    }
    std::string target(first.size(), '\0');
    // The buffer doubles from PATH_MAX until a read comes back shorter than it. Reaching
    // kLongestLinkTarget (1 MiB) stops with ENAMETOOLONG.
    while (static_cast<std::size_t>(n) >= target.size()) {
        if (target.size() >= kLongestLinkTarget) {
            errno = ENAMETOOLONG;
            return std::nullopt;
        }
        target.resize(target.size() * 2);
        n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) {
            return std::nullopt;
        }
    }
    target.resize(static_cast<std::size_t>(n));
    return target;
}

std::optional<std::string> whereDescriptorLeads(int fd) {
    return linkTarget(descriptorPath(fd));
}

std::string pathThroughFolder(int folderFd, const std::string& name) {
    return folderFd == AT_FDCWD ? name : descriptorPath(folderFd) + "/" + name;
}

AtPath atPath(const std::string& path) {
    constexpr std::string_view kPrefix = "/proc/self/fd/";
    const AtPath asGiven{AT_FDCWD, path.c_str()};
    if (!path.starts_with(kPrefix)) {
        return asGiven;
    }
    const std::size_t slash = path.find('/', kPrefix.size());
    if (slash == std::string::npos || slash == kPrefix.size() ||
        path.find_first_not_of("0123456789", kPrefix.size()) != slash ||
        slash - kPrefix.size() > 9 || path.find('/', slash + 1) != std::string::npos) {
        return asGiven;
    }
    // Only an entry's own name is taken apart; the folder itself and its parent stay paths.
    const std::string_view name = std::string_view(path).substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        return asGiven;
    }
    int folder = 0;
    for (std::size_t i = kPrefix.size(); i < slash; ++i) {
        // "/proc/self/fd/12/a" gives folder 12 and name "a". The name points into path, so path
        // must outlive the result.
        folder = folder * 10 + (path[i] - '0');
    }
    return AtPath{folder, path.c_str() + slash + 1};
}

int readWhole(int fd, Data& out) {
    out.clear();
    std::uint8_t buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            return 0;
        }
        // A read returning 0 marks the end of the file. Chunks are appended in order, and out was
        // cleared first so it holds only this file.
        out.insert(out.end(), buffer, buffer + n);
    }
}

int openRegularFile(const std::string& path, int dirFd, int extraFlags) {
    const int fd =
        ::openat(dirFd, path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | extraFlags);
    if (fd < 0) {
        return -errno;
    }
    struct stat opened {};
    int error = 0;
    if (::fstat(fd, &opened) != 0) {
        error = errno;
    } else if (S_ISDIR(opened.st_mode)) {
        error = EISDIR;
    } else if (!S_ISREG(opened.st_mode)) {
        error = EINVAL;
    }
    if (error != 0) {
        ::close(fd);
        return -error;
    }
    // Reads of a regular file never block anyway; clearing the flag keeps them ordinary.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

int readWhole(const std::string& path, Data& out) {
    const int opened = openRegularFile(path, AT_FDCWD, O_NOFOLLOW);
    if (opened < 0) {
        // openRegularFile returns minus the errno value; negating it gives the positive value
        // callers expect, e.g. ELOOP when O_NOFOLLOW meets a link.
        return -opened;
    }
    const UniqueFd fd(opened);
    return readWhole(fd.get(), out);
}

FolderLock::FolderLock(const std::string& folder)
    : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_) {
        // flock blocks until the exclusive lock is granted and retries when a signal interrupts
        // the wait. Each FolderLock opens its own descriptor, so two locks on one folder exclude
        // each other even within one process.
        while (::flock(fd_.get(), LOCK_EX) != 0 && errno == EINTR) {
        }
    }
}

FolderLock::~FolderLock() {
    if (fd_) {
        ::flock(fd_.get(), LOCK_UN);
    }
}

std::string temporarySiblingName(const std::string& folder) {
    // The process ID separates processes, and the atomic counter separates calls within one
    // process, across threads.
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937 random{std::random_device{}()};
    char name[64];
    std::snprintf(name, sizeof name, ".menuvia-%d-%u-%08x.tmp", static_cast<int>(::getpid()),
                  counter.fetch_add(1), static_cast<unsigned>(random()));
    return path::appendingComponent(folder.empty() ? "." : folder, name);
}

int renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // EINVAL or ENOSYS means the kernel or file system lacks RENAME_NOREPLACE. Any other error,
    // EEXIST included, is returned as it is.
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // Without RENAME_NOREPLACE a hard link claims the name atomically (files only).
    if (::link(from.c_str(), to.c_str()) != 0) {
        return errno;
    }
    ::unlink(from.c_str());
    return 0;
}

int writeAtomically(const std::string& path, const void* data, std::size_t size, AtomicWrite how) {
    // The temporary sits in the same folder as path, so the final rename stays on one file system.
    const std::string temporary = temporarySiblingName(path::deletingLastComponent(path));
    mode_t mode = 0666;
    struct stat existing {};
    const bool replacing = !how.createOnly && ::stat(path.c_str(), &existing) == 0;
    const UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (!fd) {
        return errno;
    }
    if (replacing) {
        // The replaced file's permission bits, e.g. 0640, are set with fchmod, which the umask
        // does not affect. A new file gets 0666 less the umask.
        mode = existing.st_mode & 07777;
        ::fchmod(fd.get(), mode);
    }
    int error = writeAll(fd.get(), data, size);
    // Flushing before the rename means the name never points at data that is not yet on disk.
    if (error == 0 && how.flushToDisk && ::fsync(fd.get()) != 0) {
        error = errno;
    }
    if (error == 0) {
        if (how.createOnly) {
            error = renameNoReplace(temporary, path);
        } else if (::rename(temporary.c_str(), path.c_str()) != 0) {
            error = errno;
        }
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
    }
    return error;
}

}  // namespace platform::sim::fs
