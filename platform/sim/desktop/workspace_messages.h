#pragma once

// The session's own messages between processes about the workspace.

namespace platform::sim {

// The machine is about to sleep; user information {"pid": the process, or 0 for every one}.
inline constexpr const char* kWillSleepMessage = "org.menuvia.workspace.willSleep";

}  // namespace platform::sim
