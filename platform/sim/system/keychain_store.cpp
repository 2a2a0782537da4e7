/*
 * Keeps the keychain in a binary property-list file that holds a version number and an items
 * array. changeItems runs a read-modify-write transaction in this order: prepare the owner-only
 * folder, take a lock file beside the keychain, then read the items (a missing file counts as
 * empty). It then lets the caller's change alter the items and writes them back atomically only
 * when the change reports a change. A failure in any of these steps becomes Unavailable. A file
 * that cannot be parsed as a keychain is never overwritten.
 */
#include "platform/sim/system/keychain_store.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

#include "platform/log.h"
#include "platform/sim/defaults/file_lock.h"
#include "platform/sim/value/atomic_file.h"

namespace platform::sim::keychain {
namespace {

using platform::keychain::Status;

constexpr const char* kItemsKey = "items";
constexpr const char* kVersionKey = "version";
constexpr std::int64_t kFormatVersion = 1;
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

std::filesystem::path lockPath() {
    return std::filesystem::path(platform::keychain::keychainPath().string() + ".lock");
}

// Only the user may enter the folder, whatever the umask made of it earlier.
bool prepareFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // chmod runs on every call, so an existing folder with looser permissions is tightened; errno
    // is consulted only when create_directories reported no error.
    if (error || ::chmod(folder.c_str(), kFolderMode) != 0) {
        log::error("keychain: cannot prepare {}: {}", folder.string(),
                   error ? error.message() : std::system_category().message(errno));
        return false;
    }
    return true;
}

std::optional<Array> readItems(const std::filesystem::path& path) {
    std::error_code error;
    // A file that does not exist, or whose existence cannot be checked, yields an empty list, so
    // the first add creates it.
    if (!std::filesystem::exists(path, error)) {
        return Array{};
    }
    std::string failure;
    const auto bytes = readWholeFile(path, failure);
    if (!bytes) {
        log::error("keychain: cannot read {}: {}", path.string(), failure);
        return std::nullopt;
    }
    auto contents = parsePropertyList(*bytes);
    const Array* items = contents ? (*contents)[kItemsKey].array() : nullptr;
    // Returning nothing here stops changeItems before the change runs, so an unreadable file is
    // not replaced.
    if (items == nullptr) {
        log::error("keychain: {} is no keychain file; it is left as it is", path.string());
        return std::nullopt;
    }
    return *items;
}

// The new file takes the permissions of the one it replaces, so a first file is made with
// owner-only permissions before anything is written.
void createPrivateFile(const std::filesystem::path& path) {
    // O_EXCL makes this do nothing when the file already exists, which keeps that file's
    // permissions; the descriptor closes as fd leaves scope.
    const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode));
    (void)fd;
}

bool writeItems(const std::filesystem::path& path, const Array& items) {
    Value contents;
    contents.set(kVersionKey, kFormatVersion);
    contents.set(kItemsKey, items);
    createPrivateFile(path);
    std::string failure;
    UniqueFd written;
    if (!writeFileAtomically(path, serializePropertyList(contents, PropertyListFormat::Binary),
                             failure, &written)) {
        log::error("keychain: cannot write {}: {}", path.string(), failure);
        return false;
    }
    ::fchmod(written.get(), kFileMode);
    return true;
}

}  // namespace

Status changeItems(const ItemsChange& change) {
    const auto path = platform::keychain::keychainPath();
    if (!prepareFolder(path.parent_path())) {
        return Status::Unavailable;
    }
    // The lock spans both the read and the write, so two processes cannot interleave their
    // read-modify-write and lose each other's items.
    const FileLock lock(lockPath());
    if (!lock.locked()) {
        log::error("keychain: {}", lock.failure());
        return Status::Unavailable;
    }
    auto items = readItems(path);
    if (!items) {
        return Status::Unavailable;
    }
    bool changed = false;
    const Status status = change(*items, changed);
    // The change's own status is returned as it is, failures included; only a failed write
    // replaces it with Unavailable.
    if (changed && !writeItems(path, *items)) {
        return Status::Unavailable;
    }
    return status;
}

}  // namespace platform::sim::keychain
