#pragma once

// The state of one desktop session as it lies in the session's state file. Every process of the
// session reads and changes it under the session lock (state_store.h).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/input.h"
#include "platform/value.h"

namespace platform::sim {

struct ApplicationEntry {
    std::int32_t pid = 0;
    // The process's start time (clock ticks since boot); 0 for an application without a process
    // of its own, which never dies on its own.
    std::int64_t startTime = 0;
    std::string bundleIdentifier;
    std::string name;
    std::string bundlePath;
    std::string executablePath;
};

struct FinderWindowState {
    std::uint32_t number = 0;
    std::string folder;
    std::vector<std::string> selection;
    std::map<std::string, Rect> itemFrames;
};

// A key Finder has received but handles later (its configured delay).
struct PendingFinderAction {
    double dueTime = 0;  // seconds of the system's monotonic clock
    Event event;
};

struct FinderState {
    bool running = true;
    std::int32_t pid = 0;
    bool showsHiddenFiles = false;
    bool desktopFocused = false;
    std::string desktopFolder;  // the user's Desktop, noted when the session began
    std::vector<std::string> desktopSelection;
    std::map<std::string, Rect> desktopItemFrames;
    std::vector<FinderWindowState> windows;  // by window number; order lives in the window list
    std::map<std::string, std::int64_t> keyDelaysMs;  // "keycode/modifiers"
    std::vector<PendingFinderAction> pending;
};

struct OpenedRecord {
    std::string item;
    std::string application;
    std::string bundleIdentifier;
};

struct SharedRecord {
    std::string service;
    std::vector<std::string> items;
};

// An event as posted, and the process it was posted to (nothing: the session). The session
// keeps them apart from its state (event_log.h).
struct EventRecord {
    Event event;
    std::optional<std::int32_t> targetPid;
};

struct SessionState {
    std::vector<Screen> screens;
    std::size_t mainScreen = 0;
    Point cursor;
    std::vector<WindowInfo> windows;  // front to back
    std::uint32_t nextWindowNumber = 1;
    std::vector<ApplicationEntry> applications;
    std::int32_t frontmostPid = 0;
    std::int32_t nextSimulatedPid = 0;
    std::map<std::string, bool> accessibility;
    std::int64_t accessibilityPrompts = 0;
    double alertVolume = 0.75;
    std::optional<std::int32_t> alertVolumeReadFailure;
    std::int64_t alertSounds = 0;
    std::vector<std::string> loginItems;
    std::vector<std::string> registeredApplications;
    FinderState finder;
    std::vector<OpenedRecord> opened;
    std::vector<SharedRecord> shared;
};

// Pids of applications without a process start above the largest pid the system can hand out,
// so they never name a real process.
inline constexpr std::int32_t kFirstSimulatedPid = 1 << 22;
inline constexpr const char* kFinderName = "Finder";
inline constexpr const char* kFinderBundlePath = "/System/Library/CoreServices/Finder.app";

// The state of a session nobody has touched yet: one 1920 x 1080 screen, Finder running and
// frontmost with its desktop window.
SessionState makeInitialState();
// The state of a session that starts now: the initial state, with the home's standard folders
// (Desktop, Documents, Downloads, Library, Movies, Music, Pictures, Public) made where missing.
SessionState startFreshSession();

Value encodeState(const SessionState& state);
// Fields that are missing or of the wrong type take their initial values, so a damaged file
// never stops the session.
SessionState decodeState(const Value& value);

Value encodeEvent(const Event& event);
Event decodeEvent(const Value& value);

Value encodeEventRecord(const EventRecord& record);
EventRecord decodeEventRecord(const Value& value);

Value encodeRect(const Rect& rect);
std::optional<Rect> decodeRect(const Value& value);

}  // namespace platform::sim
