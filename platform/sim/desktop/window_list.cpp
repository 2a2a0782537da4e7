/*
 * Edits and queries the window list in SessionState, which runs front to back with higher layers
 * ahead of lower ones. Insertion finds the position that keeps that order, raiseWindow removes a
 * window and reinserts it, and windowAtPoint walks the list front to back and returns the first
 * hit. Screen frames are flipped into event space against the primary screen's height.
 */
#include "platform/sim/desktop/window_list.h"

#include <algorithm>

namespace platform::sim {
namespace {

std::int32_t layerOf(const WindowInfo& window) {
    return window.layer.value_or(0);
}

}  // namespace

double primaryScreenHeight(const SessionState& state) {
    return state.screens.empty() ? 0 : state.screens.front().frame.size.height;
}

Rect screenFrameInEventSpace(const SessionState& state, const Screen& screen) {
    const auto& frame = screen.frame;
    // Flips y about the primary screen: with height 1080, a frame at y 1080 with height 1200 gives
    // event-space y -1200.
    return {{frame.origin.x, primaryScreenHeight(state) - frame.origin.y - frame.size.height},
            frame.size};
}

std::uint32_t takeWindowNumber(SessionState& state) {
    // Skips numbers still in use: with nextWindowNumber 5 and windows 5 and 6 listed, it returns 7
    // and leaves 8 as next.
    std::uint32_t number = std::max<std::uint32_t>(state.nextWindowNumber, 1);
    while (findWindow(state, number) != nullptr) {
        ++number;
    }
    state.nextWindowNumber = number + 1;
    return number;
}

WindowInfo* findWindow(SessionState& state, std::uint32_t number) {
    auto it = std::find_if(state.windows.begin(), state.windows.end(),
                           [number](const WindowInfo& window) { return window.number == number; });
    return it == state.windows.end() ? nullptr : &*it;
}

void placeInFrontOfLayer(SessionState& state, WindowInfo window) {
    const auto layer = layerOf(window);
    // Inserts before the first window of the same or a lower layer: in a list with layers [3, 0,
    // 0], a layer-0 window goes at index 1.
    auto position =
        std::find_if(state.windows.begin(), state.windows.end(),
                     [layer](const WindowInfo& other) { return layerOf(other) <= layer; });
    state.windows.insert(position, std::move(window));
}

bool raiseWindow(SessionState& state, std::uint32_t number) {
    auto* window = findWindow(state, number);
    if (window == nullptr) {
        return false;
    }
    // Copied first, since removing the entry invalidates the pointer.
    WindowInfo moved = *window;
    removeWindowNumber(state, number);
    placeInFrontOfLayer(state, std::move(moved));
    return true;
}

void insertWindowAt(SessionState& state, WindowInfo window, std::size_t position) {
    // Positions past the end append.
    position = std::min(position, state.windows.size());
    state.windows.insert(state.windows.begin() + static_cast<std::ptrdiff_t>(position),
                         std::move(window));
}

bool removeWindowNumber(SessionState& state, std::uint32_t number) {
    return std::erase_if(state.windows, [number](const WindowInfo& window) {
               return window.number == number;
           }) > 0;
}

const WindowInfo* windowAtPoint(const SessionState& state, Point point) {
    for (const auto& window : state.windows) {
        if (window.onScreen && window.layer && window.bounds && window.bounds->contains(point)) {
            return &window;
        }
    }
    return nullptr;
}

}  // namespace platform::sim
