#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>

#include "platform/fs.h"
#include "platform/sim/fs/own_attributes.h"
#include "platform/sim/fs/posix.h"
#include "platform/sim/fs/sandbox_check.h"

namespace platform::fs {
namespace {

using sim::fs::Access;
using sim::fs::Follow;

constexpr const char* kVerb = "changed";

// Flags for the *at calls that act on the entry: AT_SYMLINK_NOFOLLOW where a final link is not
// followed.
int atFlags(Follow follow) {
    return follow == Follow::NotFinalLink ? AT_SYMLINK_NOFOLLOW : 0;
}

int setModificationDate(const std::string& path, Follow follow, Date date) {
    const double whole = std::floor(date.secondsSince1970);
    struct timespec times[2] = {};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(whole);
    times[1].tv_nsec = static_cast<long>((date.secondsSince1970 - whole) * 1e9);
    const sim::fs::AtPath entry = sim::fs::atPath(path);
    return ::utimensat(entry.folder, entry.name, times, atFlags(follow)) == 0 ? 0 : errno;
}

// fchmodat2 has the same number on every architecture (the table is shared since Linux 5.1).
constexpr long kFchmodat2 = 452;

// The C library changes the mode of an entry it must not follow with three calls more than
// the kernel's own fchmodat2 (Linux 6.6) needs; where that is missing or refused, the C
// library's way answers.
int changeMode(const std::string& path, std::uint32_t mode, Follow follow) {
    const sim::fs::AtPath entry = sim::fs::atPath(path);
    if (follow == Follow::NotFinalLink) {
        if (::syscall(kFchmodat2, entry.folder, entry.name, mode, AT_SYMLINK_NOFOLLOW) == 0) {
            return 0;
        }
        if (errno != ENOSYS && errno != EPERM) {
            return errno;
        }
    }
    return ::fchmodat(entry.folder, entry.name, mode, atFlags(follow)) == 0 ? 0 : errno;
}

int applyChanges(const std::string& path, Follow follow, const AttributeChanges& changes) {
    if (changes.permissions) {
        if (const int error = changeMode(path, *changes.permissions & 07777, follow)) {
            return error;
        }
    }
    if (changes.creationDate) {
        if (const int error = sim::fs::recordCreationDate(path, *changes.creationDate, follow)) {
            return error;
        }
    }
    if (changes.modificationDate) {
        if (const int error = setModificationDate(path, follow, *changes.modificationDate)) {
            return error;
        }
    }
    if (changes.extensionHidden) {
        return sim::fs::setFlagAttribute(path, sim::fs::kExtensionHiddenAttribute,
                                         *changes.extensionHidden, follow);
    }
    return 0;
}

}  // namespace

Status setAttributes(const std::string& path, const AttributeChanges& changes) {
    const auto checked = sim::fs::checkedPath(path, Access::Write, Follow::Links, kVerb);
    if (!checked) {
        return checked.error();
    }
    // The check resolved the item; a link put in its place since is not followed.
    const Follow follow = checked->acting(Follow::Links);
    const auto item = checked->stat(follow);
    if (!item) {
        return makeError(ErrorCode::NoSuchFile, ENOENT, path, kVerb);
    }
    if (S_ISLNK(item->mode)) {
        return errorFromErrno(ELOOP, path, kVerb);
    }
    if (const int error = applyChanges(checked->path(), follow, changes)) {
        return errorFromErrno(error, path, kVerb);
    }
    return {};
}

Status setPermissions(const std::string& path, std::uint32_t permissions) {
    AttributeChanges changes;
    changes.permissions = permissions;
    return setAttributes(path, changes);
}

Result<bool> isExtensionHidden(const std::string& path) {
    auto read = attributes(path);
    if (!read) {
        return read.error();
    }
    return read->extensionHidden;
}

Status setExtensionHidden(const std::string& path, bool hidden) {
    AttributeChanges changes;
    changes.extensionHidden = hidden;
    return setAttributes(path, changes);
}

}  // namespace platform::fs
