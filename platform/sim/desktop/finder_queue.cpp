#include "platform/sim/desktop/finder_queue.h"

#include <fmt/format.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/session.h"
#include "platform/sim/desktop/finder_keys.h"

namespace platform::sim {
namespace {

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

// The threads that wake this process when a queued key of a session is due, one per session
// folder. They belong to the session: a session reset (and the end of the process) stops and
// joins them, so none runs on into the next session's environment or into the exit.
class FinderWakers {
  public:
    void schedule(const std::filesystem::path& stateFolder) {
        std::lock_guard lock(mutex_);
        if (stopping_ || ended_) {
            return;
        }
        ++requests_;
        if (!folders_.insert(stateFolder.string()).second) {
            changed_.notify_all();
            return;
        }
        if (threads_.empty() && !exitHandlerRegistered_) {
            exitHandlerRegistered_ = true;
            std::atexit([] { finderWakers().stopAll(true); });
        }
        threads_.emplace_back([this, stateFolder] { wake(stateFolder); });
    }

    // Stops and joins every thread; at the end of the process none starts again.
    void stopAll(bool forGood) {
        std::vector<std::thread> stopped;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            ended_ = ended_ || forGood;
            stopped.swap(threads_);
            changed_.notify_all();
        }
        for (std::thread& thread : stopped) {
            thread.join();
        }
        std::lock_guard lock(mutex_);
        folders_.clear();
        stopping_ = false;
    }

    static FinderWakers& finderWakers() {
        // Never destroyed: the exit handler reaches it until the very end.
        static auto* instance = [] {
            auto* made = new FinderWakers;
            onSessionEnd([made] { made->stopAll(false); });
            return made;
        }();
        return *instance;
    }

  private:
    // Handles the folder's keys as they fall due, and waits for new ones when none is queued.
    void wake(const std::filesystem::path& stateFolder) {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            const std::uint64_t seen = requests_;
            lock.unlock();
            const auto due = nextDue(stateFolder);  // handles the keys that are due
            lock.lock();
            if (!due) {
                changed_.wait(lock, [&] { return stopping_ || requests_ != seen; });
                continue;
            }
            const double wait = *due - monotonicSeconds();
            if (wait > 0) {
                changed_.wait_for(lock, std::chrono::duration<double>(wait),
                                  [&] { return stopping_; });
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::string> folders_;  // session folders a thread watches
    std::vector<std::thread> threads_;
    std::uint64_t requests_ = 0;  // keys queued: a thread that finds none waits for the next
    bool stopping_ = false;
    bool ended_ = false;
    bool exitHandlerRegistered_ = false;
};

double delayFor(const SessionState& state, const Event& event) {
    const auto key = keyDelayKey(event.keyCode, event.flags & modifier::ShortcutMask);
    const auto found = state.finder.keyDelaysMs.find(key);
    return found == state.finder.keyDelaysMs.end() ? 0.0
                                                   : static_cast<double>(found->second) / 1000.0;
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
    FinderWakers::finderWakers().schedule(stateFolder);
}

}  // namespace platform::sim
