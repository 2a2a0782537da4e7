#pragma once

// Running applications of the session state: who runs, who is frontmost, and the entry of the
// calling process.

#include <cstdint>
#include <filesystem>

#include "platform/sim/desktop/session_state.h"
#include "platform/workspace.h"

namespace platform::sim {

// Drops the applications whose process has ended, with their windows; when the frontmost one
// went, Finder (if it runs) becomes frontmost.
void tidyApplications(SessionState& state);

// A program that runs from an application bundle is a running application of the session from
// its first use of the session on.
void registerCurrentProcess(SessionState& state, const std::filesystem::path& stateFolder);

// The entry describing the calling process: an application of its bundle when its program lies
// in one (<bundle>/Contents/MacOS/<program>), else a program named after its executable.
ApplicationEntry currentProcessEntry();

// The bundle identifier this program goes by: its bundle's, or that of the bundle
// $MENUVIA_MAIN_BUNDLE names; empty for a program without one.
std::string programBundleIdentifier();

ApplicationEntry* findApplication(SessionState& state, std::int32_t pid);
const ApplicationEntry* findApplication(const SessionState& state, std::int32_t pid);
// Adds the entry unless its pid is listed already; returns the listed entry.
ApplicationEntry& addApplication(SessionState& state, const ApplicationEntry& entry);
bool removeApplication(SessionState& state, std::int32_t pid);
// Makes a listed application frontmost; false when the pid is not listed.
bool activate(SessionState& state, std::int32_t pid);

std::int32_t takeSimulatedPid(SessionState& state);

RunningApplication toRunningApplication(const ApplicationEntry& entry);

}  // namespace platform::sim
