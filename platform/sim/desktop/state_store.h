#pragma once

// The session state file: every read or change happens under the session lock, in one
// transaction that reads the file, tidies the state (ended processes, due Finder work), runs the
// change and writes the file back atomically when something changed. What the change announces
// (distributed notifications) goes out after the lock is released; the events it posted are
// recorded before.
//
// A transaction must not start another one on the same thread; code that runs inside one works
// on the SessionState it was handed.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/notify.h"
#include "platform/sim/desktop/session_state.h"
#include "platform/value.h"

namespace platform::sim {

// The object of the session's own traffic between processes, so that no observer of the
// system's notifications sees it.
inline constexpr const char* kDesktopNotificationObject = "org.menuvia.desktop";

// The user-information key naming the session (its state folder) of every announcement.
inline constexpr const char* kSessionKey = "org.menuvia.session";

struct SessionEffects {
    struct Announcement {
        std::string name;
        std::string object;
        Value userInfo;
        std::optional<std::int32_t> targetPid;  // nothing: every process of the session
    };
    std::vector<Announcement> announcements;
    // Events posted in the transaction, for the session's record of them (event_log.h).
    std::vector<EventRecord> postedEvents;

    // A notification of the system's own, to every process.
    void announce(std::string name, Value userInfo = {}) {
        announcements.push_back({std::move(name), {}, std::move(userInfo), std::nullopt});
    }
    // The session's own traffic, to every process or to one.
    void send(std::string name, Value userInfo, std::optional<std::int32_t> targetPid) {
        announcements.push_back(
            {std::move(name), kDesktopNotificationObject, std::move(userInfo), targetPid});
    }
};

// The folder of a session's state: <runtime root>/desktop.
std::filesystem::path sessionStateFolder();
// The pasteboards of the session whose state lies in stateFolder.
std::filesystem::path pasteboardFolderFor(const std::filesystem::path& stateFolder);

// Replaces a file of the session's runtime state (its state file, a pasteboard) with value as a
// binary property list: atomically, so no other process ever reads half of it, but without a
// flush to disk, since the session's runtime state never outlives the session. Nothing (and one
// log line) when it cannot be written; else the bytes as stored.
std::optional<Data> writeSessionFile(const std::filesystem::path& file, const Value& value);

// Whether a notification was announced by this process's current session.
bool fromThisSession(const Notification& notification);

using SessionChange = std::function<void(SessionState&, SessionEffects&)>;

// Runs change in a transaction on the session of stateFolder. False when the session cannot be
// locked (its folder is gone or unusable); change did not run then.
bool runSessionTransaction(const std::filesystem::path& stateFolder, const SessionChange& change);

// A transaction on the current session, returning what change returns (a default value when the
// session cannot be used).
template <typename Change>
auto withSession(Change&& change) {
    using Result = std::invoke_result_t<Change, SessionState&, SessionEffects&>;
    if constexpr (std::is_void_v<Result>) {
        runSessionTransaction(sessionStateFolder(), change);
    } else {
        Result result{};
        runSessionTransaction(
            sessionStateFolder(),
            [&](SessionState& state, SessionEffects& effects) { result = change(state, effects); });
        return result;
    }
}

}  // namespace platform::sim
