#pragma once

// Points, sizes and rectangles of the desktop (the same types the user interface uses), and
// their standard text forms ("{x, y}", "{{x, y}, {w, h}}") as stored in action dictionaries and
// touch records.

#include <string>
#include <string_view>

#include "platform/ui/geometry.h"

namespace platform {

using Point = ui::Point;
using Size = ui::Size;
using Rect = ui::Rect;

std::string toString(Point point);  // "{500, 300}"
std::string toString(Rect rect);    // "{{10, 20}, {100, 50}}"

// Lenient like the platform's readers: the numbers are taken in order wherever they stand, and
// a missing number reads as 0, so text that is no point at all gives (0, 0).
Point pointFromString(std::string_view text);
Rect rectFromString(std::string_view text);

}  // namespace platform
