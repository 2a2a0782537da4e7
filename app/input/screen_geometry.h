#pragma once

// The two coordinate spaces of the desktop and the flips between them. Event space (cursor,
// window-list bounds, posted mouse events) has its origin at the top-left corner of the primary
// display with y growing downward; screen space (screen frames, saved mouse locations) has its
// origin at the bottom-left corner of the primary screen with y growing upward.

#include <cstdint>

#include "platform/geometry.h"

namespace menuvia {

// The height of the primary screen: the last screen whose frame starts at (0, 0) (whole points),
// else the main screen; 0 without screens. Read afresh at every call, as screens come and go.
double primaryScreenHeight();

// The height of the screen with the greatest colour depth; 0 without screens.
double deepestScreenHeight();

// A window-list rectangle (event space) in screen space: (x, Hp - y - height, width, height).
platform::Rect cocoaRectFromQuartz(const platform::Rect& quartzRect);

// The number of the frontmost on-screen window, of any layer, whose bounds contain the point
// (screen space); -1 when there is none.
std::int32_t windowNumberAtPoint(double x, double y);

}  // namespace menuvia
