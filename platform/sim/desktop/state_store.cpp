/*
 * Keeps the desktop session's state file consistent across processes. runSessionTransaction takes
 * the file lock, reads and decodes the state through a per-process cache keyed by exact bytes, and
 * lets housekeeping and the caller's change edit it. It writes the state back only when its
 * encoding differs. Posted events are appended to the event log while the lock is still held;
 * announcements and the scheduling of pending Finder work happen after it is released. A
 * thread-local flag refuses a transaction started inside another on the same thread.
 */
#include "platform/sim/desktop/state_store.h"

#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "platform/locations.h"
#include "platform/log.h"
#include "platform/notify.h"
#include "platform/sim/defaults/file_lock.h"
#include "platform/sim/desktop/applications.h"
#include "platform/sim/desktop/event_log.h"
#include "platform/sim/desktop/finder_queue.h"
#include "platform/sim/desktop/state_store_cache.h"
#include "platform/sim/value/atomic_file.h"
#include "platform/sim/value/property_list_codec.h"

namespace platform::sim {
namespace {

constexpr const char* kStateFile = "state.plist";
constexpr const char* kLockFile = "state.lock";

// Per thread, so only a transaction started from inside another on the same thread is refused.
thread_local bool insideTransaction = false;

bool prepareFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        log::error("desktop session: cannot create {}: {}", folder.string(), error.message());
        return false;
    }
    // Owner-only access replaces whatever mode the folder had; the result of this call does not
    // decide the return value.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
    return true;
}

// The session's state as read, with its encoded form to tell later whether a change changed it.
struct LoadedState {
    SessionState state;
    Value encoded;
    bool fresh = false;  // no state file, or a damaged one: the session starts anew
};

DecodedFileCache<LoadedState>& stateCache() {
    static DecodedFileCache<LoadedState> cache;
    return cache;
}

LoadedState loaded(SessionState state) {
    Value encoded = encodeState(state);
    return {std::move(state), std::move(encoded)};
}

LoadedState freshSession() {
    auto fresh = loaded(startFreshSession());
    fresh.fresh = true;
    return fresh;
}

LoadedState readState(const std::filesystem::path& file) {
    std::string failure;
    auto bytes = readWholeFile(file, failure);
    std::error_code error;
    // A failed read of a file that does not exist means a session nobody started, and it begins
    // fresh. A file that exists but cannot be read falls through and is handled as damaged below.
    if (!bytes && !std::filesystem::exists(file, error)) {
        return freshSession();
    }
    if (bytes) {
        // Bytes identical to the last ones read or written reuse the decoded state and its
        // encoding, which skips the property-list decode.
        if (auto cached = stateCache().lookup(file, *bytes)) {
            return std::move(*cached);
        }
    }
    auto value = bytes ? decodePropertyList(bytes->data(), bytes->size(), failure) : std::nullopt;
    if (!value) {
        log::error("desktop session: {} is damaged ({}); starting from a fresh session",
                   file.string(), failure);
        return freshSession();
    }
    // before is the encoding of the decoded state, not the file's bytes, so the later comparison
    // sees only what the transaction changed and not how the file was laid out.
    auto state = loaded(decodeState(*value));
    stateCache().remember(file, std::move(*bytes), state);
    return state;
}

// The state written is what a later read of these bytes decodes to: it is remembered as it is.
void writeState(const std::filesystem::path& file, const SessionState& state, Value encoded) {
    if (auto bytes = writeSessionFile(file, encoded)) {
        stateCache().remember(file, std::move(*bytes), {state, std::move(encoded)});
    }
}

// Every announcement names its session: processes of other sessions may share the bus.
void announce(const SessionEffects& effects, const std::filesystem::path& stateFolder) {
    auto& center = DistributedNotificationCenter::shared();
    // Each announcement is copied, so tagging it with the session folder leaves effects unchanged.
    // Targeted ones go to one process; the rest go to every observer at once.
    for (auto a : effects.announcements) {
        a.userInfo.set(kSessionKey, stateFolder.string());
        if (a.targetPid) {
            center.postToProcess(*a.targetPid, a.name, a.object, a.userInfo);
        } else {
            center.post(a.name, a.object, a.userInfo, DeliverImmediately);
        }
    }
}

// The session keeps only the latest records of what programs opened and shared.
constexpr std::size_t kRecordsKept = 256;

template <typename T>
void keepLatest(std::vector<T>& records) {
    // Drops the oldest entries from the front: 300 records lose the first 44 and keep the last
    // 256.
    if (records.size() > kRecordsKept) {
        records.erase(records.begin(),
                      records.begin() + static_cast<std::ptrdiff_t>(records.size() - kRecordsKept));
    }
}

class TransactionScope {
  public:
    // The destructor clears the flag even when the change throws, so the thread can start later
    // transactions.
    TransactionScope() { insideTransaction = true; }
    ~TransactionScope() { insideTransaction = false; }
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;
};

}  // namespace

std::filesystem::path sessionStateFolder() {
    return locations::runtimeRoot() / "desktop";
}

std::filesystem::path pasteboardFolderFor(const std::filesystem::path& stateFolder) {
    // Pasteboards live beside the state folder, not inside it: for <runtime root>/desktop that is
    // <runtime root>/pasteboards.
    return stateFolder.parent_path() / "pasteboards";
}

bool runSessionTransaction(const std::filesystem::path& stateFolder, const SessionChange& change) {
    if (insideTransaction) {
        // The session lock is not recursive: waiting here would wait forever.
        log::error("desktop session: nested transaction refused");
        return false;
    }
    if (!prepareFolder(stateFolder)) {
        return false;
    }
    SessionEffects effects;
    bool finderWorkPending = false;
    {
        // The lock is held until the end of this block, and every read or write of the state file
        // and the event records happens inside it.
        FileLock lock(stateFolder / kLockFile);
        if (!lock.locked()) {
            log::error("desktop session: {}", lock.failure());
            return false;
        }
        TransactionScope scope;
        const auto file = stateFolder / kStateFile;
        auto [state, before, fresh] = readState(file);
        // A fresh state (missing or damaged file) discards the event records left from an earlier
        // session.
        if (fresh) {
            clearEventRecords(stateFolder);
        }
        // Housekeeping runs before the caller's change, so the change sees ended applications
        // removed, this process registered and due Finder work already applied.
        tidyApplications(state);
        registerCurrentProcess(state, stateFolder);
        applyDueFinderActions(state, effects, stateFolder);
        change(state, effects);
        keepLatest(state.opened);
        keepLatest(state.shared);
        Value after = encodeState(state);
        // A session starts with its state file: the events recorded now belong to it.
        if (!(after == before) || (fresh && !effects.postedEvents.empty())) {
            // Without the fresh case, a fresh session whose change left the initial state
            // untouched would leave no file. The next transaction would then be fresh again and
            // clear the events recorded here.
            writeState(file, state, std::move(after));
        }
        // Read while the lock is held; the Finder work itself is scheduled after the lock is
        // released.
        finderWorkPending = !state.finder.pending.empty();
        appendEventRecords(stateFolder, effects.postedEvents);
    }
    // Notifications go out only once the lock is released, so a receiver that starts its own
    // transaction finds the lock free.
    announce(effects, stateFolder);
    if (finderWorkPending) {
        scheduleFinderWork(stateFolder);
    }
    return true;
}

std::optional<Data> writeSessionFile(const std::filesystem::path& file, const Value& value) {
    std::string failure = "the value is not a property list";
    Data bytes = serializePropertyList(value, PropertyListFormat::Xml);
    // An empty serialisation counts as a failure and is logged with the preset message; on success
    // the stored bytes are returned so the cache can remember them.
    if (!bytes.empty() &&
        writeFileAtomically(file, bytes, failure, nullptr, Durability::SessionOnly)) {
        return bytes;
    }
    log::error("desktop session: cannot write {}: {}", file.string(), failure);
    return std::nullopt;
}

bool fromThisSession(const Notification& notification) {
    // Compares the session key that announce sets against this process's own state folder.
    return notification.userInfo[kSessionKey].stringValue() == sessionStateFolder().string();
}

}  // namespace platform::sim
