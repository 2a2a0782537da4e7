#pragma once

// Control of the simulated desktop session, for tests and for the stand-in programs: what a
// person would do at the screen (arrange screens, move the cursor, open, select and click in
// Finder, grant Accessibility, put the machine to sleep) and what the session records of what the
// programs did (opened documents, shared items, posted events, alert sounds).
//
// The session's state is shared by every process of the session; each call here reads or
// changes it under the session lock.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/input.h"
#include "platform/value.h"
#include "platform/workspace.h"

namespace platform::desktop {

// Screens and cursor.
void setScreens(const std::vector<Screen>& screens);
void setMainScreenIndex(std::size_t index);
void setCursorPosition(Point position);  // event space

// The window list, including windows that are not on screen, front to back.
std::vector<WindowInfo> allWindows();
// Puts a window of another program into the list at a position (0 = front; past the end = back)
// as given, missing fields included; a number of 0 is replaced by a fresh one. Returns the
// window's number.
std::uint32_t insertWindow(WindowInfo window, std::size_t position);
bool removeWindow(std::uint32_t number);
bool setWindowBackingStoreType(std::uint32_t number, std::optional<std::int32_t> type);

// Applications that run in the session without a process of their own (a program whose windows
// a test needs). The pid is made up and never names a real process.
std::int32_t addSimulatedApplication(const std::string& bundleIdentifier, const std::string& name);
bool removeRunningApplication(std::int32_t pid);

// The identity under which this program asks for Accessibility trust: its bundle identifier
// when it runs from an application bundle, else its executable's path.
std::string currentProgramIdentity();
// Trust by bundle identifier or executable path. Revoking it disables the running taps of every
// program that is no longer trusted, with the timeout notice.
void setAccessibilityTrusted(const std::string& program, bool trusted);
std::int64_t accessibilityPromptCount();

void setAlertVolumeReadFailure(std::optional<std::int32_t> status);
std::int64_t alertSoundCount();

// Events posted to the session or to one process, oldest first (the most recent ones).
struct PostedEvent {
    Event event;
    std::optional<std::int32_t> targetPid;  // nothing: posted to the session
};
std::vector<PostedEvent> postedEvents();
void clearPostedEvents();
// Disables the taps of a process as a slow callback would, and tells them so.
void disableEventTapsByTimeout(std::int32_t pid);
// How many event taps this process holds now (made and not yet destroyed).
std::size_t eventTapCount();

// Finder.
struct FinderWindow {
    std::uint32_t number = 0;
    std::filesystem::path folder;
    std::vector<std::string> selection;  // item names
    Rect bounds;                         // event space
};
std::optional<std::int32_t> finderPid();  // nothing while Finder does not run
void quitFinder();
void launchFinder();
// Folder windows front to back.
std::vector<FinderWindow> finderWindows();
std::vector<std::uint32_t> desktopWindowNumbers();
// Opens a window on the folder, or raises the one already showing it; Finder becomes frontmost.
std::uint32_t openFinderWindow(const std::filesystem::path& folder);
bool closeFinderWindow(std::uint32_t number);
bool setFinderWindowBounds(std::uint32_t number, Rect bounds);
bool setFinderSelection(std::uint32_t windowNumber, const std::vector<std::string>& names);
std::vector<std::string> desktopSelection();
void setDesktopSelection(const std::vector<std::string>& names);
// Where an item's icon lies (event space), so that a click there selects it. The desktop's
// items are placed with the number of any desktop window.
bool setItemFrame(std::uint32_t windowNumber, const std::string& name, Rect frame);
// Whether Finder's keys act on the desktop (after a click on it) rather than the front window.
bool finderDesktopIsFocused();
bool finderShowsHiddenFiles();
void setFinderShowsHiddenFiles(bool shows);
// The names Finder shows in a folder, sorted: hidden items only while it shows hidden files.
std::vector<std::string> finderVisibleItems(const std::filesystem::path& folder);
std::filesystem::path desktopFolder();

// Finder handles the key (with these modifiers) that long after it gets to it: keys wait in
// Finder's queue, one at a time, so a key's delay runs from when the keys ahead of it are done.
// Zero (the default) handles a key as it is posted when nothing waits before it.
void setFinderKeyDelay(std::uint16_t keyCode, std::uint64_t modifiers,
                       std::chrono::milliseconds delay);
std::size_t pendingFinderActionCount();
// Waits until Finder has handled every delayed key; false on timeout.
bool waitForFinderActions(std::chrono::milliseconds timeout);

// What the programs opened and shared.
struct OpenedItem {
    std::string item;  // a path, or a URL that is no file URL
    // The application that got it (its bundle's name without ".app"); both empty when no
    // installed application handles such an item.
    std::string application;
    std::string bundleIdentifier;
};
std::vector<OpenedItem> openedItems();
struct SharedItems {
    std::string service;
    std::vector<std::string> items;
};
std::vector<SharedItems> sharedItems();

// The session's Applications folders: the session's "/Applications" and ~/Applications.
std::filesystem::path sessionApplicationsFolder();
std::filesystem::path userApplicationsFolder();
// Makes an application bundle known to the session wherever it lies.
bool registerApplication(const std::filesystem::path& bundlePath);

// Announces to one process (every process for 0) that the machine is about to sleep; it reaches
// the observers of that process's workspace centre on its main run loop.
void postWillSleep(std::int32_t pid);

// The folder of the session's state.
std::filesystem::path stateFolder();

}  // namespace platform::desktop
