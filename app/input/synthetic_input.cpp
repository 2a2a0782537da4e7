/*
 * Builds platform events from the caller's codes and posts them one by one. postMouseEvent
 * resolves the cursor sentinel, and postKeyStroke adds the function-key flag to arrow keys.
 * postLeftClick posts a down-up pair at the cursor, both with flags cleared and the same event
 * number.
 */
#include "app/input/synthetic_input.h"

#include <utility>

#include "platform/input.h"

namespace menuvia {
namespace {

bool isArrowKey(std::uint16_t keyCode) {
    // Every code from LeftArrow to UpArrow inclusive counts as an arrow key.
    return keyCode >= platform::keycode::LeftArrow && keyCode <= platform::keycode::UpArrow;
}

void postKey(std::uint16_t keyCode, bool down, std::uint64_t flags) {
    platform::postEvent(platform::Event::key(keyCode, down, flags));
}

}  // namespace

void postMouseEvent(std::int32_t button, std::int32_t action, float x, float y) {
    const auto type = platform::Event::mouseEventType(button, action);
    // An unknown pairing, such as action 6 with the right button, yields no type, so nothing is
    // posted.
    if (!type) {
        return;
    }
    // Exact comparison on purpose: only the sentinel itself means "at the cursor".
    const bool atCursor = x == kAtCursor && y == kAtCursor;
    // Only the pair (-1000000, -1000000) means the cursor; (-1000000, 5) posts at that literal
    // point.
    const platform::Point location =
        atCursor ? platform::cursorPosition() : platform::Point{double{x}, double{y}};
    platform::postEvent(platform::Event::mouse(*type, location, button));
}

void postKeyStroke(std::uint16_t keyCode, std::uint64_t flags) {
    if (isArrowKey(keyCode)) {
        flags |= kFunctionKeyFlag;
    }
    postKey(keyCode, true, flags);
    postKey(keyCode, false, flags);
}

void postLeftClick() {
    const platform::Point cursor = platform::cursorPosition();
    for (const auto type : {platform::EventType::LeftMouseDown, platform::EventType::LeftMouseUp}) {
        auto event = platform::Event::mouse(type, cursor, platform::mouse_button::Left);
        // Flags are zeroed on both events, whatever Event::mouse put there.
        event.flags = 0;
        event.setIntegerField(platform::event_field::MouseEventNumber, kLeftClickEventNumber);
        platform::postEvent(std::move(event));
    }
}

}  // namespace menuvia
