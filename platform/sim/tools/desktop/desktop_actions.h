#pragma once

// What the person at the simulated screen does: open Finder windows, select items, move the
// pointer, click with the middle button or tap with three fingers, grant or revoke a program's
// Accessibility trust, and make Finder slow to copy. Each action prints one line saying what it
// did.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace platform::sim::desktop_tool {

// MenuviaPro's bundle identifier: the program whose trust a person usually grants.
inline constexpr const char* kMenuviaProIdentity = "cn.orvane.MenuviaPro";

// Whether the session bus, over which the session's programs hear the person, answers.
bool sessionBusReachable();

// 0 on success, else the exit status (after a message on standard error).
int openWindow(const std::string& folder, const std::optional<Rect>& bounds);
// Selects the items, which exist and lie in one folder: in its window (opened or raised) or,
// for the Desktop folder, on the desktop.
int select(const std::vector<std::string>& paths);
int movePointer(Point to);
// The centre of the Finder window showing the folder.
int movePointerToWindow(const std::string& folder);
int middleClick(std::optional<Point> at);
int threeFingerTap();
int setTrust(const std::string& program, bool trusted);
int setAlertVolume(double volume);
// Finder takes this long over each of its copy keys (Command-C, Command-Option-C); 0 makes it
// prompt again.
int slowFinder(long long milliseconds);

}  // namespace platform::sim::desktop_tool
