#pragma once

// The window list of the session state: front to back, windows of higher layers in front of
// those of lower ones, and the conversion between screen space and event space.

#include <cstdint>
#include <optional>

#include "platform/sim/desktop/session_state.h"

namespace platform::sim {

// The height of the primary screen (the first one), which turns screen space into event space.
double primaryScreenHeight(const SessionState& state);
Rect screenFrameInEventSpace(const SessionState& state, const Screen& screen);

std::uint32_t takeWindowNumber(SessionState& state);
WindowInfo* findWindow(SessionState& state, std::uint32_t number);

// Puts a window in front of every window of its layer (a missing layer counts as 0).
void placeInFrontOfLayer(SessionState& state, WindowInfo window);
// Moves a listed window in front of its layer; false when it is not listed.
bool raiseWindow(SessionState& state, std::uint32_t number);
void insertWindowAt(SessionState& state, WindowInfo window, std::size_t position);
bool removeWindowNumber(SessionState& state, std::uint32_t number);

// The frontmost on-screen window whose bounds hold the point (event space). Entries that lack
// bounds or a layer cannot be hit.
const WindowInfo* windowAtPoint(const SessionState& state, Point point);

}  // namespace platform::sim
