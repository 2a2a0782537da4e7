#pragma once

// Which Finder window, or which desktop, lies under the cursor: the target of the context menu
// and of the clicks and keys that capture Finder's selection.

#include <optional>

#include "platform/value.h"

namespace menuvia {

// Keys of the record clickedWindowInfo makes.
inline constexpr const char* kClickedPidKey = "Pid";
inline constexpr const char* kClickedWindowIdKey = "WindowID";
inline constexpr const char* kClickAtDesktopKey = "ClickAtDesktop";
// Present for a Finder window only: 1 for the frontmost counted Finder window, 2 for the one
// behind it, and so on.
inline constexpr const char* kClickedWindowNumberKey = "WindowNumber";

// {"Pid", "WindowID", "ClickAtDesktop" ("1" desktop, "0" Finder window), "WindowNumber"} for the
// Finder window or desktop under the cursor; nothing when another application's window covers
// the point, when nothing qualifies, or when Finder does not run.
std::optional<platform::Value> clickedWindowInfo();

}  // namespace menuvia
