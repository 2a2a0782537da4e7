/*
 * Answers questions about the item at a path: whether it exists, its type, whether it may be
 * accessed, and a full attribute record. statEntry and mayAccess go through the folder descriptor
 * and name that heldEntry gives, when it gives one, and otherwise use the path against the current
 * folder; attributes stats by path. An access check needs both the permission bits for the
 * effective user and sandboxRefusal to agree. Dates come from nanosecond counts, and a creation
 * date recorded in the platform's attributes takes precedence over the stat.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/fs.h"
#include "platform/path.h"
#include "platform/sim/fs/held_folders.h"
#include "platform/sim/fs/own_attributes.h"
#include "platform/sim/fs/posix.h"
#include "platform/sim/fs/sandbox_check.h"

namespace platform::fs {
namespace {

using sim::fs::Access;
using sim::fs::Follow;

ItemType typeOf(mode_t mode) {
    if (S_ISREG(mode)) {
        return ItemType::File;
    }
    if (S_ISDIR(mode)) {
        return ItemType::Directory;
    }
    if (S_ISLNK(mode)) {
        return ItemType::SymbolicLink;
    }
    return ItemType::Other;
}

Date dateFromNanoseconds(std::int64_t ns) {
    // For example, 1500000000 ns give 1.5 s.
    return Date{static_cast<double>(ns) / 1e9};
}

// The entry at path; in a change batch, through the folder the batch holds for it.
std::optional<sim::fs::ItemStat> statEntry(const std::string& path, Follow follow) {
    if (!sim::fs::isUsablePath(path)) {
        return std::nullopt;
    }
    sim::fs::ItemStat stat;
    const auto held = sim::fs::heldEntry(path);
    // When heldEntry gives a folder descriptor and name, the stat goes through them instead of the
    // path.
    const int error = held ? sim::fs::statItem(held->folderFd, held->name, follow, stat)
                           : sim::fs::statItem(path, follow, stat);
    return error == 0 ? std::optional(stat) : std::nullopt;
}

// The permission bits say yes, and so does the sandbox.
bool mayAccess(const std::string& path, int mode, Access access) {
    if (!sim::fs::isUsablePath(path)) {
        return false;
    }
    const auto held = sim::fs::heldEntry(path);
    if (::faccessat(held ? held->folderFd : AT_FDCWD, held ? held->name.c_str() : path.c_str(),
                    mode, AT_EACCESS) != 0) {
        return false;
    }
    // The sandbox is consulted only after the permission bits allow the access.
    return !sim::fs::sandboxRefusal(path, access, Follow::Links, "opened");
}

}  // namespace

bool exists(const std::string& path) {
    return statEntry(path, Follow::Links).has_value();
}

bool entryExists(const std::string& path) {
    return statEntry(path, Follow::NotFinalLink).has_value();
}

bool isDirectory(const std::string& path) {
    const auto stat = statEntry(path, Follow::Links);
    return stat && S_ISDIR(stat->mode);
}

std::optional<ItemType> itemType(const std::string& path) {
    const auto stat = statEntry(path, Follow::NotFinalLink);
    if (!stat) {
        return std::nullopt;
    }
    return typeOf(stat->mode);
}

bool isBundle(const std::string& path) {
    static constexpr std::array<std::string_view, 12> kBundleExtensions = {
        "app",  "bundle", "framework", "plugin",   "service",    "appex",
        "kext", "xpc",    "saver",     "prefPane", "mdimporter", "qlgenerator"};
    const std::string extension = path::extension(path);
    // The directory test follows links, and the extension match is case-sensitive, so "A.APP" does
    // not count.
    return isDirectory(path) && std::find(kBundleExtensions.begin(), kBundleExtensions.end(),
                                          extension) != kBundleExtensions.end();
}

bool isReadable(const std::string& path) {
    return mayAccess(path, R_OK, Access::Read);
}
bool isWritable(const std::string& path) {
    return mayAccess(path, W_OK, Access::Write);
}
bool isExecutable(const std::string& path) {
    // Execute permission is checked against the sandbox as a read.
    return mayAccess(path, X_OK, Access::Read);
}

Result<Attributes> attributes(const std::string& path) {
    const std::string verb = "read";
    if (!sim::fs::isUsablePath(path)) {
        return sim::fs::unusablePathError(path, verb);
    }
    sim::fs::ItemStat stat;
    // With NotFinalLink, a symbolic link's type, size and dates are the link's own.
    if (const int error = sim::fs::statItem(path, Follow::NotFinalLink, stat); error != 0) {
        return errorFromErrno(error, path, verb);
    }
    Attributes result;
    result.type = typeOf(stat.mode);
    result.size = stat.size;
    result.permissions = stat.mode & 07777;
    result.modificationDate = dateFromNanoseconds(stat.modifiedNs);
    // A creation date recorded in the attributes wins. Otherwise the birth time is used, and where
    // the file system has none, the modification date.
    const std::int64_t birth = stat.birthNs != 0 ? stat.birthNs : stat.modifiedNs;
    result.creationDate = sim::fs::recordedCreationDate(path).value_or(dateFromNanoseconds(birth));
    result.ownerId = stat.owner;
    result.groupId = stat.group;
    result.ownedByCurrentUser = stat.owner == ::geteuid();
    result.device = stat.device;
    result.inode = stat.inode;
    if (result.type != ItemType::SymbolicLink) {
        // Links skip the extension-hidden lookup and keep the Attributes default.
        result.extensionHidden = sim::fs::extensionHiddenFlag(path);
    }
    return result;
}

Result<std::uint64_t> fileSize(const std::string& path) {
    auto read = attributes(path);
    if (!read) {
        return read.error();
    }
    return read->size;
}

}  // namespace platform::fs
