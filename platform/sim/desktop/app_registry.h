#pragma once

// The installed applications of the session: the bundles in its Applications folders and those
// registered with it, as the system's application registry knows them.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/desktop/session_state.h"
#include "platform/workspace.h"

namespace platform::sim {

// An application bundle described by its Info.plist; nothing for a folder that is none.
std::optional<InstalledApplication> describeApplication(const std::filesystem::path& bundlePath);

// Finder, which every session has without a bundle on disk.
InstalledApplication finderApplication();

// Finder first, then the session's Applications folder, ~/Applications and the registered ones.
std::vector<InstalledApplication> scanInstalledApplications(
    const std::vector<std::string>& registered);

// The installed applications as scanInstalledApplications finds them with the session's
// registered bundles; within an InstalledApplicationsScope, the thread's one reading.
std::vector<InstalledApplication> installedApplications();

// Registers a bundle with the session (once).
void rememberApplication(SessionState& state, const std::string& bundlePath);

}  // namespace platform::sim
