#pragma once

// Finder in the session state: the running application, its folder windows and desktop windows,
// what is selected where, and what its keys act on.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sim/desktop/session_state.h"

namespace platform::sim {

inline constexpr std::int32_t kFinderBackingStoreType = 1;

// Starts Finder (a new pid, its desktop windows); it becomes frontmost when nothing else is.
void startFinder(SessionState& state);
// Ends Finder: its windows and its entry go.
void stopFinder(SessionState& state);
void ensureFinderRuns(SessionState& state);
bool isFinder(const SessionState& state, std::int32_t pid);

// One desktop window per screen while Finder runs, behind every other window.
void rebuildDesktopWindows(SessionState& state);
bool isDesktopWindow(const WindowInfo& window);

FinderWindowState* findFinderWindow(SessionState& state, std::uint32_t number);
// Folder windows in window-list order, front to back.
std::vector<FinderWindowState*> finderWindowsFrontToBack(SessionState& state);

// Opens a window on the folder or raises the one showing it; Finder becomes frontmost and its
// keys act on that window.
std::uint32_t openFolderWindow(SessionState& state, const std::string& folder);
bool closeFolderWindow(SessionState& state, std::uint32_t number);
// Raises the window and gives it Finder's keys; Finder becomes frontmost.
void focusFolderWindow(SessionState& state, std::uint32_t number);
void focusDesktop(SessionState& state);

// What Finder's keys act on: the desktop after a click on it (or when no folder window is open),
// else the front folder window.
struct FinderTarget {
    std::string folder;
    std::vector<std::string>* selection = nullptr;
    std::map<std::string, Rect>* itemFrames = nullptr;
};
FinderTarget finderKeyTarget(SessionState& state);
FinderTarget finderTargetOfWindow(SessionState& state, const WindowInfo& window);

// A left click that reached Finder: the window comes forward and the item under the point is
// selected (nothing, when the point hits no item).
void finderClick(SessionState& state, const WindowInfo& window, Point point);

}  // namespace platform::sim
