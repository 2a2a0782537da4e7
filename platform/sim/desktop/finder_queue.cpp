#include "platform/sim/desktop/finder_queue.h"

#include <fmt/format.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "platform/sim/desktop/finder_keys.h"

namespace platform::sim {
namespace {

struct Wakers {
    std::mutex mutex;
    std::set<std::string> active;  // state folders a waking thread already watches
};

Wakers& wakers() {
    static auto* instance = new Wakers;
    return *instance;
}

double delayFor(const SessionState& state, const Event& event) {
    const auto key = keyDelayKey(event.keyCode, event.flags & modifier::ShortcutMask);
    const auto found = state.finder.keyDelaysMs.find(key);
    return found == state.finder.keyDelaysMs.end() ? 0.0
                                                   : static_cast<double>(found->second) / 1000.0;
}

// The earliest due time of the queue; nothing when it is empty.
std::optional<double> nextDue(const std::filesystem::path& stateFolder) {
    std::optional<double> due;
    runSessionTransaction(stateFolder, [&](SessionState& state, SessionEffects&) {
        if (!state.finder.pending.empty()) {
            due = state.finder.pending.front().dueTime;
        }
    });
    return due;
}

void wakeForFinder(const std::filesystem::path& stateFolder) {
    while (auto due = nextDue(stateFolder)) {
        const double wait = *due - monotonicSeconds();
        if (wait > 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
    }
    {
        auto& w = wakers();
        std::lock_guard lock(w.mutex);
        w.active.erase(stateFolder.string());
    }
    // A key queued after the last look and before the erase found this thread still watching.
    if (nextDue(stateFolder)) {
        scheduleFinderWork(stateFolder);
    }
}

}  // namespace

double monotonicSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::string keyDelayKey(std::uint16_t keyCode, std::uint64_t modifiers) {
    return fmt::format("{}/{}", keyCode, modifiers & modifier::ShortcutMask);
}

void deliverKeyToFinder(SessionState& state, SessionEffects& effects, const Event& event,
                        const std::filesystem::path& stateFolder) {
    const auto action = finderKeyAction(event);
    if (action == FinderKeyAction::None) {
        return;
    }
    const double delay = delayFor(state, event);
    auto& pending = state.finder.pending;
    if (delay <= 0 && pending.empty()) {
        performFinderKeyAction(state, effects, action, pasteboardFolderFor(stateFolder));
        return;
    }
    // Finder works through its keys one at a time: the delay runs from when it gets to this one.
    double start = monotonicSeconds();
    if (!pending.empty()) {
        start = std::max(start, pending.back().dueTime);
    }
    pending.push_back({start + delay, event});
}

void applyDueFinderActions(SessionState& state, SessionEffects& effects,
                           const std::filesystem::path& stateFolder) {
    auto& pending = state.finder.pending;
    if (!state.finder.running) {
        pending.clear();
        return;
    }
    const double now = monotonicSeconds();
    while (!pending.empty() && pending.front().dueTime <= now) {
        const Event event = pending.front().event;
        pending.erase(pending.begin());
        performFinderKeyAction(state, effects, finderKeyAction(event),
                               pasteboardFolderFor(stateFolder));
    }
}

void scheduleFinderWork(const std::filesystem::path& stateFolder) {
    {
        auto& w = wakers();
        std::lock_guard lock(w.mutex);
        if (!w.active.insert(stateFolder.string()).second) {
            return;
        }
    }
    std::thread(wakeForFinder, stateFolder).detach();
}

}  // namespace platform::sim
