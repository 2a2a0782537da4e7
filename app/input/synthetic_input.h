#pragma once

// Synthetic mouse events and key strokes posted to the session event tap, the way the commands
// drive Finder as a person would: Finder sees them exactly as if they came from the keyboard and
// the mouse, so it copies, moves and toggles hidden files itself.
//
// Positions are in event space (origin at the top-left of the primary screen, y downward).

#include <cstdint>

namespace menuvia {

// Mouse buttons and actions as postMouseEvent takes them.
inline constexpr std::int32_t kLeftMouseButton = 0;
inline constexpr std::int32_t kRightMouseButton = 1;
inline constexpr std::int32_t kOtherMouseButton = 2;
inline constexpr std::int32_t kMouseActionUp = 0;
inline constexpr std::int32_t kMouseActionDown = 1;
inline constexpr std::int32_t kMouseActionDragged = 3;
inline constexpr std::int32_t kMouseActionMoved = 6;

// Both coordinates at this value stand for wherever the cursor is.
inline constexpr float kAtCursor = -1000000.0f;

// Modifier flags of Finder's shortcuts.
inline constexpr std::uint64_t kCommandFlags = 0x100000;
inline constexpr std::uint64_t kCommandShiftFlags = 0x120000;
inline constexpr std::uint64_t kCommandOptionFlags = 0x180000;
// Arrow keys always carry the function-key flag, as the keyboard itself sends them.
inline constexpr std::uint64_t kFunctionKeyFlag = 0x800000;

// The mouse-event number postLeftClick marks its events with.
inline constexpr std::int64_t kLeftClickEventNumber = 999;

// One mouse event of the kind the button and action make (button 0 left, 1 right, 2 other;
// action 1 down, 0 up, 3 dragged, 6 moved, the last for the left button only). Any other pairing
// posts nothing.
void postMouseEvent(std::int32_t button, std::int32_t action, float x, float y);

// Key down, then key up, both with the flags.
void postKeyStroke(std::uint16_t keyCode, std::uint64_t flags);

// Left button down, then up, at the cursor.
void postLeftClick();

}  // namespace menuvia
