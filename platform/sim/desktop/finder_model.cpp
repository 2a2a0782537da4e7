/*
 * Keeps Finder's part of the session state: whether it runs and under which pid, its folder
 * windows with their selections and item frames, and one desktop window per screen in the shared
 * window list. Each folder window is recorded twice, as a FinderWindowState in
 * state.finder.windows and as a WindowInfo in state.windows, and the two are linked by window
 * number. finderWindowsFrontToBack takes its order from the window list. desktopFocused and
 * frontmostPid track focus, and through finderKeyTarget they decide whether keys act on the
 * desktop folder or on the front folder window.
 */
#include "platform/sim/desktop/finder_model.h"

#include <algorithm>

#include "platform/path.h"
#include "platform/sim/desktop/applications.h"
#include "platform/sim/desktop/window_list.h"
#include "platform/workspace.h"

namespace platform::sim {
namespace {

// The backing store type given to desktop windows; folder windows take kFinderBackingStoreType
// instead.
constexpr std::int32_t kDesktopBackingStoreType = 2;

// All three checks must hold, so a desktop-layer window that belongs to another process or carries
// another pid does not match.
bool isFinderDesktopWindow(const SessionState& state, const WindowInfo& window) {
    return window.layer == kDesktopWindowLayer && window.ownerPid == state.finder.pid &&
           window.ownerName == kFinderName;
}

Rect cascadedBounds(const SessionState& state) {
    // Offsets cycle every ten windows: with 3 windows open the new one starts at 190, 170, and
    // with 10 open it is back at 100, 80.
    const double step = 30.0 * static_cast<double>(state.finder.windows.size() % 10);
    return {100 + step, 80 + step, 800, 500};
}

std::string windowTitle(const std::string& folder) {
    const auto name = path::lastComponent(folder);
    // When the path has no last component, the whole path becomes the title.
    return name.empty() ? folder : name;
}

}  // namespace

void startFinder(SessionState& state) {
    auto& finder = state.finder;
    finder.running = true;
    finder.pid = takeSimulatedPid(state);
    finder.windows.clear();
    finder.desktopFocused = false;
    addApplication(state, {finder.pid, 0, kFinderBundleIdentifier, kFinderName, kFinderBundlePath,
                           std::string(kFinderBundlePath) + "/Contents/MacOS/Finder"});
    // Finder comes to the front only when the frontmost pid names no known application.
    if (findApplication(state, state.frontmostPid) == nullptr) {
        state.frontmostPid = finder.pid;
    }
    // This runs after the new pid is set, so the desktop windows it makes carry that pid.
    rebuildDesktopWindows(state);
}

void stopFinder(SessionState& state) {
    if (!state.finder.running) {
        return;
    }
    removeApplication(state, state.finder.pid);
    state.finder.running = false;
    state.finder.windows.clear();
    // Queued keys are dropped too, so a later Finder does not handle them.
    state.finder.pending.clear();
}

void ensureFinderRuns(SessionState& state) {
    if (!state.finder.running) {
        startFinder(state);
    }
}

bool isFinder(const SessionState& state, std::int32_t pid) {
    return state.finder.running && pid == state.finder.pid;
}

void rebuildDesktopWindows(SessionState& state) {
    // Old desktop windows are removed first, so a rebuild after a screen change does not stack
    // duplicates; when Finder is not running, only the removal happens.
    std::erase_if(state.windows,
                  [&](const WindowInfo& window) { return isFinderDesktopWindow(state, window); });
    if (!state.finder.running) {
        return;
    }
    for (const auto& screen : state.screens) {
        WindowInfo window;
        window.number = takeWindowNumber(state);
        window.layer = kDesktopWindowLayer;
        window.ownerPid = state.finder.pid;
        window.ownerName = kFinderName;
        window.bounds = screenFrameInEventSpace(state, screen);
        window.backingStoreType = kDesktopBackingStoreType;
        window.name = "Desktop";
        placeInFrontOfLayer(state, std::move(window));
    }
}

bool isDesktopWindow(const WindowInfo& window) {
    return window.layer == kDesktopWindowLayer;
}

// Linear search; it returns nullptr for any number with no folder window, including desktop
// windows and other programs' windows.
FinderWindowState* findFinderWindow(SessionState& state, std::uint32_t number) {
    auto& windows = state.finder.windows;
    auto it = std::find_if(windows.begin(), windows.end(),
                           [number](const FinderWindowState& w) { return w.number == number; });
    return it == windows.end() ? nullptr : &*it;
}

std::vector<FinderWindowState*> finderWindowsFrontToBack(SessionState& state) {
    std::vector<FinderWindowState*> ordered;
    // Walking state.windows in its own order and keeping only the numbers found in finder.windows
    // gives the folder windows in stacking order.
    for (const auto& window : state.windows) {
        if (auto* folderWindow = findFinderWindow(state, window.number)) {
            ordered.push_back(folderWindow);
        }
    }
    return ordered;
}

std::uint32_t openFolderWindow(SessionState& state, const std::string& folder) {
    ensureFinderRuns(state);
    // Standardizing first lets two spellings of the same folder share one window.
    const auto cleanFolder = path::standardized(folder);
    for (const auto& window : state.finder.windows) {
        if (window.folder == cleanFolder) {
            focusFolderWindow(state, window.number);
            return window.number;
        }
    }
    WindowInfo window;
    window.number = takeWindowNumber(state);
    window.layer = 0;
    window.ownerPid = state.finder.pid;
    window.ownerName = kFinderName;
    window.bounds = cascadedBounds(state);
    window.backingStoreType = kFinderBackingStoreType;
    window.name = windowTitle(cleanFolder);
    const auto number = window.number;
    // cascadedBounds has already run, so it counted only the earlier windows; after this push,
    // findFinderWindow can match the new number.
    state.finder.windows.push_back({number, cleanFolder, {}, {}});
    placeInFrontOfLayer(state, std::move(window));
    focusFolderWindow(state, number);
    return number;
}

bool closeFolderWindow(SessionState& state, std::uint32_t number) {
    const auto removed = std::erase_if(
        state.finder.windows, [number](const FinderWindowState& w) { return w.number == number; });
    // The window-list entry is removed even when no Finder record had that number, but the return
    // value reflects only the Finder record.
    removeWindowNumber(state, number);
    return removed > 0;
}

void focusFolderWindow(SessionState& state, std::uint32_t number) {
    raiseWindow(state, number);
    state.finder.desktopFocused = false;
    state.frontmostPid = state.finder.pid;
}

void focusDesktop(SessionState& state) {
    state.finder.desktopFocused = true;
    state.frontmostPid = state.finder.pid;
}

FinderTarget finderKeyTarget(SessionState& state) {
    auto windows = finderWindowsFrontToBack(state);
    // Keys go to the desktop after a desktop click or when no folder window is open; otherwise
    // they go to the frontmost folder window.
    if (state.finder.desktopFocused || windows.empty()) {
        return {state.finder.desktopFolder, &state.finder.desktopSelection,
                &state.finder.desktopItemFrames};
    }
    auto* front = windows.front();
    return {front->folder, &front->selection, &front->itemFrames};
}

FinderTarget finderTargetOfWindow(SessionState& state, const WindowInfo& window) {
    if (auto* folderWindow = findFinderWindow(state, window.number)) {
        return {folderWindow->folder, &folderWindow->selection, &folderWindow->itemFrames};
    }
    if (isFinderDesktopWindow(state, window)) {
        return {state.finder.desktopFolder, &state.finder.desktopSelection,
                &state.finder.desktopItemFrames};
    }
    // Returned for a window that is neither a folder window nor Finder's desktop: the selection is
    // null, so callers return without acting.
    return {};
}

void finderClick(SessionState& state, const WindowInfo& window, Point point) {
    const auto target = finderTargetOfWindow(state, window);
    if (target.selection == nullptr) {
        return;
    }
    if (isFinderDesktopWindow(state, window)) {
        focusDesktop(state);
    } else {
        focusFolderWindow(state, window.number);
    }
    // The selection is cleared before hit testing, so a click on empty space selects nothing.
    target.selection->clear();
    // itemFrames is a map, so frames are tested in name order, and when frames overlap the first
    // one that holds the point wins.
    for (const auto& [name, frame] : *target.itemFrames) {
        if (frame.contains(point)) {
            target.selection->push_back(name);
            break;
        }
    }
}

}  // namespace platform::sim
