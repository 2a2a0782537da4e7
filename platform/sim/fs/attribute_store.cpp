#include "platform/sim/fs/attribute_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "platform/path.h"
#include "platform/sim/fs/canonical.h"
#include "platform/sim/fs/sidecar.h"

namespace platform::sim::fs::attributes {
namespace {

constexpr std::string_view kOwnPrefix = "user.menuvia.";
constexpr std::string_view kUserPrefix = "user.";

std::atomic<bool> sidecarOnlyMode{false};

// ENOTSUP: the file system has no extended attributes. EPERM: the entry cannot have user ones
// (a symbolic link's own).
bool unsupported(int error) {
    return error == ENOTSUP || error == EPERM;
}

// The file system cannot hold this value as an extended attribute (ext4 keeps them within one
// block unless it has large-attribute support), so the sidecar takes it.
bool tooBigOrUnsupported(int error) {
    return unsupported(error) || error == E2BIG || error == ENOSPC || error == ERANGE;
}

std::string keyFor(std::string_view name) {
    return std::string(kOwnPrefix) + std::string(name);
}

// A path through a folder that the caller holds open ("/proc/self/fd/N/name", the form checked
// paths take) already names the entry the check settled on; resolving it back into a path by
// names would walk the folders again, which another process may have swapped meanwhile.
bool throughHeldFolder(const std::string& path, Follow follow) {
    constexpr std::string_view kPrefix = "/proc/self/fd/";
    if (!path.starts_with(kPrefix)) {
        return false;
    }
    const std::size_t slash = path.find('/', kPrefix.size());
    if (slash == kPrefix.size() || slash == std::string::npos ||
        path.find_first_not_of("0123456789", kPrefix.size()) != slash ||
        path.find('/', slash + 1) != std::string::npos) {
        return false;
    }
    const std::string_view name = std::string_view(path).substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    struct stat entry {};
    return follow == Follow::NotFinalLink ||
           (::lstat(path.c_str(), &entry) == 0 && !S_ISLNK(entry.st_mode));
}

// Two paths lead to one folder (held folders are named by their descriptors, so the names of
// one folder can differ).
bool sameFolder(const std::string& one, const std::string& other) {
    if (one == other) {
        return true;
    }
    struct stat first {};
    struct stat second {};
    return ::stat(one.c_str(), &first) == 0 && ::stat(other.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::optional<std::string> realPathOf(const std::string& path, Follow follow = Follow::Links) {
    if (throughHeldFolder(path, follow)) {
        return path;
    }
    int ignored = 0;
    return canonicalPath(path, follow, ignored);
}

// The kernel's extended-attribute calls relative to a folder (Linux 6.13); they share one
// number on every architecture.
constexpr long kSetxattrat = 463;
constexpr long kGetxattrat = 464;
constexpr long kRemovexattrat = 466;

// What the *xattrat calls take for the value (struct xattr_args).
struct AttributeArguments {
    std::uint64_t value = 0;
    std::uint32_t size = 0;
    std::uint32_t flags = 0;
};

// Cleared once the kernel says it has no *xattrat calls.
std::atomic<bool> kernelHasAttributeCallsAt{true};

int atFlags(Follow follow) {
    return follow == Follow::Links ? 0 : AT_SYMLINK_NOFOLLOW;
}

// An entry reached through a held folder's descriptor is named to the kernel as the folder and
// the name where it can take them, so it does not walk /proc again for every attribute.
// nullopt when the call was not made that way (a plain path, or a kernel without the call).
std::optional<long> callAt(const std::string& path, Follow follow, long call, const char* key,
                           AttributeArguments* arguments) {
    const AtPath entry = atPath(path);
    if (entry.folder == AT_FDCWD || !kernelHasAttributeCallsAt) {
        return std::nullopt;
    }
    const long result = arguments != nullptr
                            ? ::syscall(call, entry.folder, entry.name, atFlags(follow), key,
                                        arguments, sizeof(AttributeArguments))
                            : ::syscall(call, entry.folder, entry.name, atFlags(follow), key);
    if (result < 0 && errno == ENOSYS) {
        kernelHasAttributeCallsAt = false;
        return std::nullopt;
    }
    return result;
}

// The extended-attribute calls, on the link's destination or on the entry itself.
ssize_t getAttribute(const std::string& path, const std::string& key, void* value, std::size_t size,
                     Follow follow) {
    AttributeArguments arguments{reinterpret_cast<std::uintptr_t>(value),
                                 static_cast<std::uint32_t>(size), 0};
    if (const auto result = callAt(path, follow, kGetxattrat, key.c_str(), &arguments)) {
        return *result;
    }
    return follow == Follow::Links ? ::getxattr(path.c_str(), key.c_str(), value, size)
                                   : ::lgetxattr(path.c_str(), key.c_str(), value, size);
}

int setAttribute(const std::string& path, const std::string& key, const Data& value,
                 Follow follow) {
    AttributeArguments arguments{reinterpret_cast<std::uintptr_t>(value.data()),
                                 static_cast<std::uint32_t>(value.size()), 0};
    if (const auto result = callAt(path, follow, kSetxattrat, key.c_str(), &arguments)) {
        return static_cast<int>(*result);
    }
    return follow == Follow::Links
               ? ::setxattr(path.c_str(), key.c_str(), value.data(), value.size(), 0)
               : ::lsetxattr(path.c_str(), key.c_str(), value.data(), value.size(), 0);
}

int removeAttribute(const std::string& path, const std::string& key, Follow follow) {
    if (const auto result = callAt(path, follow, kRemovexattrat, key.c_str(), nullptr)) {
        return static_cast<int>(*result);
    }
    return follow == Follow::Links ? ::removexattr(path.c_str(), key.c_str())
                                   : ::lremovexattr(path.c_str(), key.c_str());
}

// The value of an extended attribute; error set to errno when there is none.
std::optional<Data> readExtendedAttribute(const std::string& path, const std::string& key,
                                          int& error, Follow follow = Follow::Links) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = getAttribute(path, key, nullptr, 0, follow);
        if (size < 0) {
            error = errno;
            return std::nullopt;
        }
        Data value(static_cast<std::size_t>(size));
        const ssize_t read = getAttribute(path, key, value.data(), value.size(), follow);
        if (read >= 0) {
            value.resize(static_cast<std::size_t>(read));
            return value;
        }
        if (errno != ERANGE) {
            error = errno;
            return std::nullopt;
        }
    }
    error = ERANGE;
    return std::nullopt;
}

std::vector<std::string> extendedAttributeNames(const std::string& path) {
    const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
    if (size <= 0) {
        return {};
    }
    std::string names(static_cast<std::size_t>(size), '\0');
    const ssize_t read = ::listxattr(path.c_str(), names.data(), names.size());
    std::vector<std::string> result;
    for (std::size_t start = 0; read > 0 && start < static_cast<std::size_t>(read);) {
        const std::size_t end = names.find('\0', start);
        result.push_back(names.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

int setInSidecar(const std::string& path, std::string_view name, const Data* value,
                 Follow follow = Follow::Links) {
    const auto realPath = realPathOf(path, follow);
    return realPath ? sidecar::set(*realPath, name, value) : ENOENT;
}

}  // namespace

std::optional<Data> get(const std::string& path, std::string_view name, Follow follow) {
    if (!sidecarOnlyMode) {
        int error = 0;
        if (auto value = readExtendedAttribute(path, keyFor(name), error, follow)) {
            return value;
        }
        if (error != ENODATA && !unsupported(error)) {
            return std::nullopt;
        }
    }
    const auto realPath = realPathOf(path, follow);
    return realPath ? sidecar::get(*realPath, name) : std::nullopt;
}

int set(const std::string& path, std::string_view name, const Data& value, Follow follow) {
    if (!sidecarOnlyMode) {
        if (setAttribute(path, keyFor(name), value, follow) == 0) {
            // An older value kept there must not linger.
            setInSidecar(path, name, nullptr, follow);
            return 0;
        }
        if (!tooBigOrUnsupported(errno)) {
            return errno;
        }
        removeAttribute(path, keyFor(name), follow);
    }
    return setInSidecar(path, name, &value, follow);
}

int remove(const std::string& path, std::string_view name, Follow follow) {
    int result = 0;
    if (!sidecarOnlyMode && removeAttribute(path, keyFor(name), follow) != 0 && errno != ENODATA &&
        !unsupported(errno)) {
        result = errno;
    }
    const int sidecarResult = setInSidecar(path, name, nullptr, follow);
    return result != 0 ? result : sidecarResult;
}

void copyAll(const std::string& from, const std::string& to) {
    for (const auto& key : extendedAttributeNames(from)) {
        if (key.rfind(kUserPrefix, 0) != 0) {
            continue;
        }
        int error = 0;
        const auto value = readExtendedAttribute(from, key, error);
        if (!value) {
            continue;
        }
        // The copy is the entry at to itself, freshly made: whatever stands there now is
        // given the attributes, never an item a link there leads to.
        const bool copied = !sidecarOnlyMode && ::lsetxattr(to.c_str(), key.c_str(), value->data(),
                                                            value->size(), 0) == 0;
        if (!copied && key.rfind(kOwnPrefix, 0) == 0) {
            setInSidecar(to, std::string_view(key).substr(kOwnPrefix.size()), &*value,
                         Follow::NotFinalLink);
        }
    }
    if (const auto realFrom = realPathOf(from)) {
        for (const auto& [name, value] : sidecar::entry(*realFrom)) {
            if (const auto* bytes = value.data()) {
                set(to, name, *bytes, Follow::NotFinalLink);
            }
        }
    }
}

void followMove(const std::string& oldPath, const std::string& newPath) {
    struct stat entry {};
    if (::lstat(newPath.c_str(), &entry) != 0 || S_ISLNK(entry.st_mode)) {
        return;
    }
    const std::string oldFolderPath = path::deletingLastComponent(absolutePath(oldPath));
    const auto oldFolder = throughHeldFolder(oldPath, Follow::NotFinalLink)
                               ? std::optional<std::string>(oldFolderPath)
                               : realPathOf(oldFolderPath);
    const auto realNew = realPathOf(newPath);
    if (!oldFolder || !realNew || sameFolder(*oldFolder, path::deletingLastComponent(*realNew))) {
        return;
    }
    for (const auto& [name, value] : sidecar::takeEntryFrom(*oldFolder, *realNew)) {
        if (const auto* bytes = value.data()) {
            set(newPath, name, *bytes);
        }
    }
}

void forget(const std::string& path) {
    struct stat entry {};
    const AtPath at = atPath(path);
    if (::fstatat(at.folder, at.name, &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        return;
    }
    forget(path, entry.st_mode);
}

void forget(const std::string& path, mode_t type) {
    if (S_ISLNK(type)) {
        return;
    }
    // No link stands there (just seen): resolving the path without following a final link
    // leads where following it would, without looking at the entry again.
    if (const auto realPath = realPathOf(path, Follow::NotFinalLink)) {
        sidecar::erase(*realPath);
    }
}

void setSidecarOnly(bool sidecarOnly) {
    sidecarOnlyMode = sidecarOnly;
}

}  // namespace platform::sim::fs::attributes
