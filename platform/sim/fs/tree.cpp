#include "platform/sim/fs/tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/path.h"
#include "platform/sim/fs/attribute_store.h"
#include "platform/sim/fs/posix.h"
#include "platform/sim/value/unique_fd.h"

namespace platform::sim::fs {
namespace {

int copyBytes(int from, int to) {
    while (true) {
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (copied == 0) {
            return 0;
        }
        if (copied > 0) {
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
            return errno;
        }
        break;
    }
    // The kernel could not copy between these descriptors: do it by hand.
    std::vector<char> buffer(1 << 16);
    while (true) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n == 0) {
            return 0;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t written =
                ::write(to, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return errno;
            }
            done += written;
        }
    }
}

void copyTimes(const struct stat& source, const std::string& to, int flags) {
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    ::utimensat(AT_FDCWD, to.c_str(), times, flags);
}

int copyFile(const std::string& from, const std::string& to, const struct stat& source) {
    const UniqueFd input(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!input) {
        return errno;
    }
    const UniqueFd output(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!output) {
        return errno;
    }
    if (const int error = copyBytes(input.get(), output.get())) {
        return error;
    }
    ::fchmod(output.get(), source.st_mode & 07777);
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    ::futimens(output.get(), times);
    attributes::copyAll(from, to);
    return 0;
}

int copyLink(const std::string& from, const std::string& to, const struct stat& source) {
    std::string target(static_cast<std::size_t>(source.st_size) + 1, '\0');
    const ssize_t n = ::readlink(from.c_str(), target.data(), target.size());
    if (n < 0) {
        return errno;
    }
    target.resize(static_cast<std::size_t>(n));
    if (::symlink(target.c_str(), to.c_str()) != 0) {
        return errno;
    }
    copyTimes(source, to, AT_SYMLINK_NOFOLLOW);
    return 0;
}

int copyFolder(const std::string& from, const std::string& to, const struct stat& source,
               std::string& failedPath) {
    std::vector<std::string> names;
    if (const int error = entryNames(from, names)) {
        return error;
    }
    if (::mkdir(to.c_str(), 0700) != 0) {
        return errno;
    }
    for (const auto& name : names) {
        // The copies get new inodes, so the sidecar is rebuilt item by item, not copied.
        if (name == attributes::kSidecarName) {
            continue;
        }
        const int error = copyTree(path::appendingComponent(from, name),
                                   path::appendingComponent(to, name), failedPath);
        if (error != 0) {
            return error;
        }
    }
    attributes::copyAll(from, to);
    ::chmod(to.c_str(), source.st_mode & 07777);
    copyTimes(source, to, 0);
    return 0;
}

}  // namespace

int copyTree(const std::string& from, const std::string& to, std::string& failedPath) {
    struct stat source {};
    int error = 0;
    if (::lstat(from.c_str(), &source) != 0) {
        error = errno;
    } else if (S_ISLNK(source.st_mode)) {
        error = copyLink(from, to, source);
    } else if (S_ISREG(source.st_mode)) {
        error = copyFile(from, to, source);
    } else if (S_ISDIR(source.st_mode)) {
        error = copyFolder(from, to, source, failedPath);
    } else {
        error = ENOTSUP;
    }
    if (error != 0 && failedPath.empty()) {
        failedPath = from;
    }
    return error;
}

int removeTree(const std::string& path, std::string& failedPath) {
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0) {
        failedPath = path;
        return errno;
    }
    if (S_ISDIR(entry.st_mode)) {
        std::vector<std::string> names;
        if (const int error = entryNames(path, names)) {
            failedPath = path;
            return error;
        }
        for (const auto& name : names) {
            if (const int error = removeTree(path::appendingComponent(path, name), failedPath)) {
                return error;
            }
        }
        if (::rmdir(path.c_str()) != 0) {
            failedPath = path;
            return errno;
        }
        return 0;
    }
    if (::unlink(path.c_str()) != 0) {
        failedPath = path;
        return errno;
    }
    return 0;
}

}  // namespace platform::sim::fs
