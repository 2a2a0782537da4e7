#include "platform/sim/fs/attribute_store.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <atomic>
#include <cerrno>

#include "platform/path.h"
#include "platform/sim/fs/canonical.h"
#include "platform/sim/fs/sidecar.h"

namespace platform::sim::fs::attributes {
namespace {

constexpr std::string_view kOwnPrefix = "user.menuvia.";
constexpr std::string_view kUserPrefix = "user.";

std::atomic<bool> sidecarOnlyMode{false};

bool unsupported(int error) {
    return error == ENOTSUP;
}

// The file system cannot hold this value as an extended attribute (ext4 keeps them within one
// block unless it has large-attribute support), so the sidecar takes it.
bool tooBigOrUnsupported(int error) {
    return unsupported(error) || error == E2BIG || error == ENOSPC || error == ERANGE;
}

std::string keyFor(std::string_view name) {
    return std::string(kOwnPrefix) + std::string(name);
}

std::optional<std::string> realPathOf(const std::string& path) {
    int ignored = 0;
    return canonicalPath(path, Follow::Links, ignored);
}

// The value of an extended attribute; error set to errno when there is none.
std::optional<Data> readExtendedAttribute(const std::string& path, const std::string& key,
                                          int& error) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::getxattr(path.c_str(), key.c_str(), nullptr, 0);
        if (size < 0) {
            error = errno;
            return std::nullopt;
        }
        Data value(static_cast<std::size_t>(size));
        const ssize_t read = ::getxattr(path.c_str(), key.c_str(), value.data(), value.size());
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

int setInSidecar(const std::string& path, std::string_view name, const Data* value) {
    const auto realPath = realPathOf(path);
    return realPath ? sidecar::set(*realPath, name, value) : ENOENT;
}

}  // namespace

std::optional<Data> get(const std::string& path, std::string_view name) {
    if (!sidecarOnlyMode) {
        int error = 0;
        if (auto value = readExtendedAttribute(path, keyFor(name), error)) {
            return value;
        }
        if (error != ENODATA && !unsupported(error)) {
            return std::nullopt;
        }
    }
    const auto realPath = realPathOf(path);
    return realPath ? sidecar::get(*realPath, name) : std::nullopt;
}

int set(const std::string& path, std::string_view name, const Data& value) {
    if (!sidecarOnlyMode) {
        if (::setxattr(path.c_str(), keyFor(name).c_str(), value.data(), value.size(), 0) == 0) {
            setInSidecar(path, name, nullptr);  // an older value kept there must not linger
            return 0;
        }
        if (!tooBigOrUnsupported(errno)) {
            return errno;
        }
        ::removexattr(path.c_str(), keyFor(name).c_str());
    }
    return setInSidecar(path, name, &value);
}

int remove(const std::string& path, std::string_view name) {
    int result = 0;
    if (!sidecarOnlyMode && ::removexattr(path.c_str(), keyFor(name).c_str()) != 0 &&
        errno != ENODATA && !unsupported(errno)) {
        result = errno;
    }
    const int sidecarResult = setInSidecar(path, name, nullptr);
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
        const bool copied = !sidecarOnlyMode && ::setxattr(to.c_str(), key.c_str(), value->data(),
                                                           value->size(), 0) == 0;
        if (!copied && key.rfind(kOwnPrefix, 0) == 0) {
            setInSidecar(to, std::string_view(key).substr(kOwnPrefix.size()), &*value);
        }
    }
    if (const auto realFrom = realPathOf(from)) {
        for (const auto& [name, value] : sidecar::entry(*realFrom)) {
            if (const auto* bytes = value.data()) {
                set(to, name, *bytes);
            }
        }
    }
}

void followMove(const std::string& oldPath, const std::string& newPath) {
    struct stat entry {};
    if (::lstat(newPath.c_str(), &entry) != 0 || S_ISLNK(entry.st_mode)) {
        return;
    }
    const auto oldFolder = realPathOf(path::deletingLastComponent(absolutePath(oldPath)));
    const auto realNew = realPathOf(newPath);
    if (!oldFolder || !realNew || *oldFolder == path::deletingLastComponent(*realNew)) {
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
    if (::lstat(path.c_str(), &entry) != 0 || S_ISLNK(entry.st_mode)) {
        return;
    }
    if (const auto realPath = realPathOf(path)) {
        sidecar::erase(*realPath);
    }
}

void setSidecarOnly(bool sidecarOnly) {
    sidecarOnlyMode = sidecarOnly;
}

}  // namespace platform::sim::fs::attributes
