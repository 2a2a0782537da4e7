/*
 * Copies and removes whole trees, reaching each entry through its parent's open descriptor.
 * copyEntryAt looks at the entry without following links and sends it to the link, file or folder
 * copier. copyFolderAt recurses through copyEntryAt for each child. removeEntryAt empties folders
 * depth first. Both report the shown path of the first entry that failed in failedPath. Attributes
 * go through attributes::copyAll, and sidecar files are not copied.
 */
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
        // Null offsets move both descriptors' offsets, in chunks of up to 1 GiB. 0 means the
        // source is used up.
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
        // Only these errors switch to the fallback. Both offsets have already moved past what the
        // kernel copied, so the loop below goes on from there.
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
        // Loops on short writes until the whole chunk read is out.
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

// Every step below reaches its entry through the folder already opened on the way down, never
// by its whole path again, and never follows a symbolic link in place of an entry: a folder on
// the way that another process swaps for a link cannot send the copy or removal elsewhere.

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

int copyEntryAt(int fromFolder, const std::string& fromName, int toFolder,
                const std::string& toName, const std::string& shownFrom, std::string& failedPath);

int copyFileAt(int fromFolder, const std::string& fromName, int toFolder,
               const std::string& toName) {
    // openRegularFile returns a negated errno, which is turned back here.
    const int opened = openRegularFile(fromName, fromFolder, O_NOFOLLOW);
    if (opened < 0) {
        return -opened;
    }
    const UniqueFd input(opened);
    struct stat source {};
    if (::fstat(input.get(), &source) != 0) {
        return errno;
    }
    const UniqueFd output(::openat(toFolder, toName.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!output) {
        return errno;
    }
    if (const int error = copyBytes(input.get(), output.get())) {
        return error;
    }
    ::fchmod(output.get(), source.st_mode & 07777);
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    ::futimens(output.get(), times);
    attributes::copyAll(descriptorPath(input.get()), pathThroughFolder(toFolder, toName));
    return 0;
}

int copyLinkAt(int fromFolder, const std::string& fromName, int toFolder, const std::string& toName,
               const struct stat& source) {
    std::string target(static_cast<std::size_t>(source.st_size) + 1, '\0');
    // readlinkat adds no NUL, so the string is cut to the n bytes returned.
    const ssize_t n = ::readlinkat(fromFolder, fromName.c_str(), target.data(), target.size());
    if (n < 0) {
        return errno;
    }
    target.resize(static_cast<std::size_t>(n));
    if (::symlinkat(target.c_str(), toFolder, toName.c_str()) != 0) {
        return errno;
    }
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    ::utimensat(toFolder, toName.c_str(), times, AT_SYMLINK_NOFOLLOW);
    return 0;
}

int copyFolderAt(int fromFolder, const std::string& fromName, int toFolder,
                 const std::string& toName, const std::string& shownFrom, std::string& failedPath) {
    const UniqueFd source(::openat(fromFolder, fromName.c_str(), kFolderFlags));
    struct stat status {};
    if (!source || ::fstat(source.get(), &status) != 0) {
        return errno;
    }
    std::vector<std::string> names;
    // Names are listed before the copy is made. A copy placed inside its source is therefore not
    // in the list and is not copied into itself.
    if (const int error = entryNames(source.get(), names)) {
        return error;
    }
    // Created as 0700 so entries can be added even when the source folder is read-only. The real
    // mode comes last.
    if (::mkdirat(toFolder, toName.c_str(), 0700) != 0) {
        return errno;
    }
    const UniqueFd copy(::openat(toFolder, toName.c_str(), kFolderFlags));
    if (!copy) {
        return errno;
    }
    for (const auto& name : names) {
        // The copies get new inodes, so the sidecar is rebuilt item by item, not copied.
        if (name == attributes::kSidecarName) {
            continue;
        }
        const int error = copyEntryAt(source.get(), name, copy.get(), name,
                                      path::appendingComponent(shownFrom, name), failedPath);
        if (error != 0) {
            return error;
        }
    }
    // Mode and times are set after all children, since adding entries changes the folder's
    // modification time.
    attributes::copyAll(descriptorPath(source.get()), pathThroughFolder(toFolder, toName));
    ::fchmod(copy.get(), status.st_mode & 07777);
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    ::futimens(copy.get(), times);
    return 0;
}

int copyEntryAt(int fromFolder, const std::string& fromName, int toFolder,
                const std::string& toName, const std::string& shownFrom, std::string& failedPath) {
    struct stat source {};
    int error = 0;
    if (::fstatat(fromFolder, fromName.c_str(), &source, AT_SYMLINK_NOFOLLOW) != 0) {
        error = errno;
    } else if (S_ISLNK(source.st_mode)) {
        error = copyLinkAt(fromFolder, fromName, toFolder, toName, source);
    } else if (S_ISREG(source.st_mode)) {
        error = copyFileAt(fromFolder, fromName, toFolder, toName);
    } else if (S_ISDIR(source.st_mode)) {
        error = copyFolderAt(fromFolder, fromName, toFolder, toName, shownFrom, failedPath);
    } else {
        // Devices, FIFOs, sockets and other types are refused.
        error = ENOTSUP;
    }
    // Set only when still empty, so the innermost failure wins. A failure at a/b/c is set by the
    // deepest call, and the calls for a/b and a leave it.
    if (error != 0 && failedPath.empty()) {
        failedPath = shownFrom;
    }
    return error;
}

int removeEntryAt(int folder, const std::string& name, const std::string& shown,
                  std::string& failedPath) {
    struct stat entry {};
    if (::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        failedPath = shown;
        return errno;
    }
    // A link is unlinked as itself and never followed.
    if (!S_ISDIR(entry.st_mode)) {
        if (::unlinkat(folder, name.c_str(), 0) != 0) {
            failedPath = shown;
            return errno;
        }
        return 0;
    }
    const UniqueFd contents(::openat(folder, name.c_str(), kFolderFlags));
    std::vector<std::string> names;
    const int error = contents ? entryNames(contents.get(), names) : errno;
    if (error != 0) {
        failedPath = shown;
        return error;
    }
    // Children are removed before the folder. The first failure stops the walk and leaves the
    // remaining entries in place.
    for (const auto& child : names) {
        if (const int childError = removeEntryAt(
                contents.get(), child, path::appendingComponent(shown, child), failedPath)) {
            return childError;
        }
    }
    if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0) {
        failedPath = shown;
        return errno;
    }
    return 0;
}

}  // namespace

int copyTree(const std::string& from, const std::string& to, std::string& failedPath) {
    // The top names are resolved from the working directory, with only the final component left
    // unfollowed. Entries below are reached through descriptors.
    return copyEntryAt(AT_FDCWD, from, AT_FDCWD, to, from, failedPath);
}

int removeTree(const std::string& path, std::string& failedPath) {
    const AtPath entry = atPath(path);
    return removeEntryAt(entry.folder, entry.name, path, failedPath);
}

// type is an st_mode the caller already has. A non-folder is unlinked directly without another
// stat.
int removeTree(const std::string& path, mode_t type, std::string& failedPath) {
    if (S_ISDIR(type)) {
        return removeTree(path, failedPath);
    }
    const AtPath entry = atPath(path);
    if (::unlinkat(entry.folder, entry.name, 0) != 0) {
        failedPath = path;
        return errno;
    }
    return 0;
}

}  // namespace platform::sim::fs
