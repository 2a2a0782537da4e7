/*
 * Flips rectangles between event space and screen space using the primary screen's height, which
 * is read from the current screen list on each call. windowNumberAtPoint therefore reads the
 * screens once for each window it tests.
 */
#include "app/input/screen_geometry.h"

#include <cmath>
#include <optional>
#include <vector>

#include "platform/input.h"

namespace menuvia {
namespace {

bool startsAtOrigin(const platform::Rect& frame) {
    // Truncation toward zero lets a frame at (0.4, -0.7) count as starting at the origin.
    return std::trunc(frame.minX()) == 0 && std::trunc(frame.minY()) == 0;
}

}  // namespace

double primaryScreenHeight() {
    std::optional<double> height;
    for (const auto& screen : platform::screens()) {
        // There is no break here, so when several frames start at the origin the last one listed
        // wins.
        if (startsAtOrigin(screen.frame)) {
            height = screen.frame.height();
        }
    }
    if (height) {
        return *height;
    }
    const auto main = platform::mainScreen();
    return main ? main->frame.height() : 0;
}

double deepestScreenHeight() {
    const auto all = platform::screens();
    const platform::Screen* deepest = nullptr;
    for (const auto& screen : all) {
        if (deepest == nullptr || screen.depth > deepest->depth) {
            deepest = &screen;
        }
    }
    return deepest != nullptr ? deepest->frame.height() : 0;
}

platform::Rect cocoaRectFromQuartz(const platform::Rect& quartzRect) {
    const double height = primaryScreenHeight();
    // With a primary height of 900, a rectangle at y 100 and 200 high flips to y 900 - 100 - 200 =
    // 600.
    return {quartzRect.minX(), height - quartzRect.minY() - quartzRect.height(), quartzRect.width(),
            quartzRect.height()};
}

std::int32_t windowNumberAtPoint(double x, double y) {
    const platform::Point point{x, y};
    for (const auto& window : platform::onScreenWindows()) {
        // A window without bounds is tested as an empty rectangle at the origin.
        const platform::Rect bounds = window.bounds.value_or(platform::Rect{});
        if (cocoaRectFromQuartz(bounds).contains(point)) {
            return static_cast<std::int32_t>(window.number);
        }
    }
    return -1;
}

}  // namespace menuvia
