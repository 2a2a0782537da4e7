// Control of Finder: what a person does in it, and what it shows.

#include <thread>

#include "platform/desktop.h"
#include "platform/sandbox.h"
#include "platform/sim/desktop/finder_files.h"
#include "platform/sim/desktop/finder_model.h"
#include "platform/sim/desktop/finder_queue.h"
#include "platform/sim/desktop/state_store.h"
#include "platform/sim/desktop/window_list.h"

namespace platform::desktop {

using sim::SessionEffects;
using sim::SessionState;

// Each function here does its reading or changing inside one sim::withSession call on the session
// state.
std::optional<std::int32_t> finderPid() {
    return sim::withSession([](SessionState& state, SessionEffects&) {
        // A pid is reported only while Finder is running, whatever value state.finder.pid holds
        // after Finder stops.
        return state.finder.running ? std::optional<std::int32_t>(state.finder.pid) : std::nullopt;
    });
}

void quitFinder() {
    sim::withSession([](SessionState& state, SessionEffects&) { sim::stopFinder(state); });
}

void launchFinder() {
    sim::withSession([](SessionState& state, SessionEffects&) { sim::ensureFinderRuns(state); });
}

std::vector<FinderWindow> finderWindows() {
    return sim::withSession([](SessionState& state, SessionEffects&) {
        std::vector<FinderWindow> windows;
        // Windows come front to back. findWindow must find every Finder window's number, because
        // info is dereferenced without a check.
        for (const auto* window : sim::finderWindowsFrontToBack(state)) {
            const auto* info = sim::findWindow(state, window->number);
            windows.push_back(
                {window->number, window->folder, window->selection, info->bounds.value_or(Rect{})});
        }
        return windows;
    });
}

std::vector<std::uint32_t> desktopWindowNumbers() {
    return sim::withSession([](SessionState& state, SessionEffects&) {
        std::vector<std::uint32_t> numbers;
        for (const auto& window : state.windows) {
            // Desktop windows count only while Finder is running and owns them, so none are
            // reported after Finder quits.
            if (sim::isDesktopWindow(window) && window.ownerPid == state.finder.pid &&
                state.finder.running) {
                numbers.push_back(window.number);
            }
        }
        return numbers;
    });
}

std::uint32_t openFinderWindow(const std::filesystem::path& folder) {
    return sim::withSession([&](SessionState& state, SessionEffects&) {
        return sim::openFolderWindow(state, folder.string());
    });
}

bool closeFinderWindow(std::uint32_t number) {
    return sim::withSession([&](SessionState& state, SessionEffects&) {
        return sim::closeFolderWindow(state, number);
    });
}

bool setFinderWindowBounds(std::uint32_t number, Rect bounds) {
    return sim::withSession([&](SessionState& state, SessionEffects&) {
        auto* window = sim::findWindow(state, number);
        // The number must name both a window in the window list and one of Finder's folder
        // windows. Desktop windows and other programs' windows give false.
        if (window == nullptr || sim::findFinderWindow(state, number) == nullptr) {
            return false;
        }
        window->bounds = bounds;
        return true;
    });
}

bool setFinderSelection(std::uint32_t windowNumber, const std::vector<std::string>& names) {
    return sim::withSession([&](SessionState& state, SessionEffects&) {
        auto* window = sim::findFinderWindow(state, windowNumber);
        if (window != nullptr) {
            // The selection is replaced as a whole. The names are not checked against the folder's
            // contents.
            window->selection = names;
        }
        return window != nullptr;
    });
}

std::vector<std::string> desktopSelection() {
    return sim::withSession(
        [](SessionState& state, SessionEffects&) { return state.finder.desktopSelection; });
}

void setDesktopSelection(const std::vector<std::string>& names) {
    sim::withSession(
        [&](SessionState& state, SessionEffects&) { state.finder.desktopSelection = names; });
}

bool setItemFrame(std::uint32_t windowNumber, const std::string& name, Rect frame) {
    return sim::withSession([&](SessionState& state, SessionEffects&) {
        const auto* window = sim::findWindow(state, windowNumber);
        if (window == nullptr) {
            return false;
        }
        auto target = sim::finderTargetOfWindow(state, *window);
        // A null itemFrames means the window has no item frames to set. Otherwise the frame for
        // name is added or replaced.
        if (target.itemFrames == nullptr) {
            return false;
        }
        (*target.itemFrames)[name] = frame;
        return true;
    });
}

bool finderDesktopIsFocused() {
    return sim::withSession(
        [](SessionState& state, SessionEffects&) { return state.finder.desktopFocused; });
}

bool finderShowsHiddenFiles() {
    return sim::withSession(
        [](SessionState& state, SessionEffects&) { return state.finder.showsHiddenFiles; });
}

void setFinderShowsHiddenFiles(bool shows) {
    sim::withSession(
        [&](SessionState& state, SessionEffects&) { state.finder.showsHiddenFiles = shows; });
}

// The hidden-files setting is read in its own session call. The folder is then listed from disk
// while finderIsNotSandboxed is in scope.
std::vector<std::string> finderVisibleItems(const std::filesystem::path& folder) {
    const bool showsHidden = finderShowsHiddenFiles();
    const SandboxExemption finderIsNotSandboxed;
    return sim::visibleItems(folder.string(), showsHidden);
}

std::filesystem::path desktopFolder() {
    return sim::withSession(
        [](SessionState& state, SessionEffects&) { return state.finder.desktopFolder; });
}

void setFinderKeyDelay(std::uint16_t keyCode, std::uint64_t modifiers,
                       std::chrono::milliseconds delay) {
    sim::withSession([&](SessionState& state, SessionEffects&) {
        const auto key = sim::keyDelayKey(keyCode, modifiers);
        // A delay of zero or less removes the entry. A positive delay is stored in milliseconds
        // under keyDelayKey(keyCode, modifiers).
        if (delay.count() <= 0) {
            state.finder.keyDelaysMs.erase(key);
        } else {
            state.finder.keyDelaysMs[key] = delay.count();
        }
    });
}

std::size_t pendingFinderActionCount() {
    return sim::withSession(
        [](SessionState& state, SessionEffects&) { return state.finder.pending.size(); });
}

// Polls every 2 ms, each poll a separate session call. Returns true once no actions are pending
// and false at the deadline. With a zero timeout, the result is true only if nothing is pending at
// the first check.
bool waitForFinderActions(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (pendingFinderActionCount() > 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace platform::desktop
