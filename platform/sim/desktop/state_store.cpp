#include "platform/sim/desktop/state_store.h"

#include <system_error>

#include "platform/locations.h"
#include "platform/log.h"
#include "platform/notify.h"
#include "platform/sim/defaults/file_lock.h"
#include "platform/sim/desktop/applications.h"
#include "platform/sim/desktop/finder_queue.h"

namespace platform::sim {
namespace {

constexpr const char* kStateFile = "state.plist";
constexpr const char* kLockFile = "state.lock";

thread_local bool insideTransaction = false;

bool prepareFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        log::error("desktop session: cannot create {}: {}", folder.string(), error.message());
        return false;
    }
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
    return true;
}

SessionState readState(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        return makeInitialState();
    }
    auto value = readPropertyListFile(file);
    if (!value) {
        log::error("desktop session: {} is damaged; starting from a fresh session", file.string());
        return makeInitialState();
    }
    return decodeState(*value);
}

// Every announcement names its session: processes of other sessions may share the bus.
void announce(const SessionEffects& effects, const std::filesystem::path& stateFolder) {
    auto& center = DistributedNotificationCenter::shared();
    for (auto a : effects.announcements) {
        a.userInfo.set(kSessionKey, stateFolder.string());
        if (a.targetPid) {
            center.postToProcess(*a.targetPid, a.name, a.object, a.userInfo);
        } else {
            center.post(a.name, a.object, a.userInfo, DeliverImmediately);
        }
    }
}

// The session keeps only the latest records of what programs posted, opened and shared.
constexpr std::size_t kRecordsKept = 256;

template <typename T>
void keepLatest(std::vector<T>& records) {
    if (records.size() > kRecordsKept) {
        records.erase(records.begin(),
                      records.begin() + static_cast<std::ptrdiff_t>(records.size() - kRecordsKept));
    }
}

class TransactionScope {
  public:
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
        FileLock lock(stateFolder / kLockFile);
        if (!lock.locked()) {
            log::error("desktop session: {}", lock.failure());
            return false;
        }
        TransactionScope scope;
        const auto file = stateFolder / kStateFile;
        SessionState state = readState(file);
        const Value before = encodeState(state);
        tidyApplications(state);
        registerCurrentProcess(state, stateFolder);
        applyDueFinderActions(state, effects, stateFolder);
        change(state, effects);
        keepLatest(state.opened);
        keepLatest(state.shared);
        keepLatest(state.eventLog);
        const Value after = encodeState(state);
        if (!(after == before)) {
            writePropertyListFile(file, after, PropertyListFormat::Binary);
        }
        finderWorkPending = !state.finder.pending.empty();
    }
    announce(effects, stateFolder);
    if (finderWorkPending) {
        scheduleFinderWork(stateFolder);
    }
    return true;
}

bool fromThisSession(const Notification& notification) {
    return notification.userInfo[kSessionKey].stringValue() == sessionStateFolder().string();
}

}  // namespace platform::sim
