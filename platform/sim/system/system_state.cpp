/*
 * Carries out one session-state transaction from start to end. The state folder is created and its
 * mode set to owner-only, and an advisory file lock is held across the whole read, change and
 * write. The property list is read, and an absent or damaged file counts as an empty dictionary.
 * The caller's change then runs on it, and the file is written only when the change left a
 * different value.
 */
#include "platform/sim/system/system_state.h"

#include <system_error>

#include "platform/locations.h"
#include "platform/log.h"
#include "platform/sim/defaults/file_lock.h"

namespace platform::sim::system {
namespace {

constexpr const char* kStateFile = "state.plist";
constexpr const char* kLockFile = "state.lock";

bool prepareFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        log::error("system session: cannot create {}: {}", folder.string(), error.message());
        return false;
    }
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
    return true;
}

Value readStateFile(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        return Value(Dictionary{});
    }
    auto value = readPropertyListFile(file);
    if (!value || !value->isDictionary()) {
        log::error("system session: {} is damaged; starting from a fresh state", file.string());
        return Value(Dictionary{});
    }
    return std::move(*value);
}

}  // namespace

std::filesystem::path stateFolder() {
    return locations::runtimeRoot() / "system";
}

bool runTransaction(const std::function<void(Value& state)>& change) {
    const auto folder = stateFolder();
    if (!prepareFolder(folder)) {
        return false;
    }
    // The lock object stays in scope until the function returns, so the read, the change and the
    // write happen with no other process in between; two overlapping transactions would otherwise
    // lose one of their changes.
    const FileLock lock(folder / kLockFile);
    if (!lock.locked()) {
        log::error("system session: {}", lock.failure());
        return false;
    }
    const auto file = folder / kStateFile;
    Value state = readStateFile(file);
    const Value before = state;
    change(state);
    // Comparing with the copy taken before the change lets a read-only transaction, such as one
    // from readState, return true without touching the file.
    return state == before || writePropertyListFile(file, state, PropertyListFormat::Binary);
}

}  // namespace platform::sim::system
