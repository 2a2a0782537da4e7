// Control of the session's screens, windows, applications, trust, alert and events.

#include <unistd.h>

#include <optional>

#include "platform/desktop.h"
#include "platform/sim/desktop/applications.h"
#include "platform/sim/desktop/event_log.h"
#include "platform/sim/desktop/event_routing.h"
#include "platform/sim/desktop/finder_model.h"
#include "platform/sim/desktop/processes.h"
#include "platform/sim/desktop/state_store.h"
#include "platform/sim/desktop/window_list.h"

namespace platform::desktop {

using sim::SessionEffects;
using sim::SessionState;

void setScreens(const std::vector<Screen>& screens) {
    sim::withSession([&](SessionState& state, SessionEffects&) {
        state.screens = screens;
        // Changing the screens resets the main screen to the first, so an index from the old list
        // is not carried over, and rebuilds the desktop windows.
        state.mainScreen = 0;
        sim::rebuildDesktopWindows(state);
    });
}

void setMainScreenIndex(std::size_t index) {
    sim::withSession([&](SessionState& state, SessionEffects&) { state.mainScreen = index; });
}

void setCursorPosition(Point position) {
    sim::withSession([&](SessionState& state, SessionEffects&) { state.cursor = position; });
}

std::vector<WindowInfo> allWindows() {
    return sim::withSession([](SessionState& state, SessionEffects&) { return state.windows; });
}

std::uint32_t insertWindow(WindowInfo window, std::size_t position) {
    return sim::withSession([&](SessionState& state, SessionEffects&) {
        // A zero or already used window number is replaced by a fresh one; the number actually
        // stored is returned.
        if (window.number == 0 || sim::findWindow(state, window.number) != nullptr) {
            window.number = sim::takeWindowNumber(state);
        }
        const auto number = window.number;
        sim::insertWindowAt(state, std::move(window), position);
        return number;
    });
}

bool removeWindow(std::uint32_t number) {
    return sim::withSession([&](SessionState& state, SessionEffects&) {
        // Finder folder windows close through closeFolderWindow rather than being removed
        // directly.
        if (sim::findFinderWindow(state, number) != nullptr) {
            return sim::closeFolderWindow(state, number);
        }
        return sim::removeWindowNumber(state, number);
    });
}

bool setWindowBackingStoreType(std::uint32_t number, std::optional<std::int32_t> type) {
    return sim::withSession([&](SessionState& state, SessionEffects&) {
        auto* window = sim::findWindow(state, number);
        if (window != nullptr) {
            window->backingStoreType = type;
        }
        return window != nullptr;
    });
}

std::int32_t addSimulatedApplication(const std::string& bundleIdentifier, const std::string& name) {
    return sim::withSession([&](SessionState& state, SessionEffects&) {
        const auto pid = sim::takeSimulatedPid(state);
        // Simulated applications get a start time of 0 and no bundle or executable path.
        sim::addApplication(state, {pid, 0, bundleIdentifier, name, {}, {}});
        return pid;
    });
}

bool removeRunningApplication(std::int32_t pid) {
    return sim::withSession([&](SessionState& state, SessionEffects&) {
        // Removing Finder's pid stops Finder and always reports success.
        if (sim::isFinder(state, pid)) {
            sim::stopFinder(state);
            return true;
        }
        return sim::removeApplication(state, pid);
    });
}

std::string currentProgramIdentity() {
    auto identifier = sim::programBundleIdentifier();
    // A program goes by its bundle identifier when it has one, otherwise by its executable's path.
    return identifier.empty() ? sim::currentExecutablePath().string() : identifier;
}

void setAccessibilityTrusted(const std::string& program, bool trusted) {
    sim::withSession([&](SessionState& state, SessionEffects& effects) {
        // operator[] creates a false entry for a program not seen before, so a first call with
        // false revokes nothing.
        bool& entry = state.accessibility[program];
        // Only a change from trusted to untrusted sends a notice; granting trust or repeating the
        // same value sends none.
        const bool revoked = entry && !trusted;
        entry = trusted;
        if (revoked) {
            // As the desktop does, a program that loses trust loses its taps at once: each
            // running tap of a program no longer trusted is disabled and told so by the notice
            // a slow callback gets.
            Value userInfo;
            userInfo.set("notice", static_cast<long long>(EventType::TapDisabledByTimeout));
            userInfo.set("trustRevoked", true);
            // The notice carries no target pid, unlike the one from disableEventTapsByTimeout,
            // which names one.
            effects.send(sim::kTapNoticeNotification, std::move(userInfo), std::nullopt);
        }
    });
}

std::int64_t accessibilityPromptCount() {
    return sim::withSession(
        [](SessionState& state, SessionEffects&) { return state.accessibilityPrompts; });
}

void setAlertVolumeReadFailure(std::optional<std::int32_t> status) {
    sim::withSession(
        [&](SessionState& state, SessionEffects&) { state.alertVolumeReadFailure = status; });
}

std::int64_t alertSoundCount() {
    return sim::withSession([](SessionState& state, SessionEffects&) { return state.alertSounds; });
}

std::vector<PostedEvent> postedEvents() {
    const auto folder = sim::sessionStateFolder();
    std::vector<PostedEvent> events;
    // Records are read inside a session transaction on the state folder, the same way
    // clearPostedEvents clears them.
    sim::runSessionTransaction(folder, [&](SessionState&, SessionEffects&) {
        for (auto& record : sim::readEventRecords(folder)) {
            // Only the event and its target pid are kept from each record, with the event moved
            // out.
            events.push_back({std::move(record.event), record.targetPid});
        }
    });
    return events;
}

void clearPostedEvents() {
    const auto folder = sim::sessionStateFolder();
    // Clearing also runs inside a transaction, and the session state itself is left unchanged.
    sim::runSessionTransaction(
        folder, [&](SessionState&, SessionEffects&) { sim::clearEventRecords(folder); });
}

void disableEventTapsByTimeout(std::int32_t pid) {
    sim::withSession([&](SessionState&, SessionEffects& effects) {
        Value userInfo;
        // The notice uses the same TapDisabledByTimeout code as a trust revocation, but it goes to
        // one pid and has no trustRevoked flag.
        userInfo.set("notice", static_cast<long long>(EventType::TapDisabledByTimeout));
        effects.send(sim::kTapNoticeNotification, std::move(userInfo), pid);
    });
}

std::filesystem::path stateFolder() {
    return sim::sessionStateFolder();
}

}  // namespace platform::desktop
