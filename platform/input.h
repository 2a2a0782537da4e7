#pragma once

// Input and the on-screen state of the desktop session: synthetic key and mouse events, event
// taps, the cursor, screens, the on-screen window list, Accessibility trust and the system alert
// volume. All of it is shared by every process of the session.
//
// Coordinates: event space has its origin at the top-left corner of the primary screen with y
// growing downward (cursor, event locations, window bounds); screen space has its origin at the
// bottom-left corner of the primary screen with y growing upward (screen frames).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace platform {

// Event kinds, numbered as the platform numbers them so that masks built from them match.
enum class EventType : std::uint32_t {
    Null = 0,
    LeftMouseDown = 1,
    LeftMouseUp = 2,
    RightMouseDown = 3,
    RightMouseUp = 4,
    MouseMoved = 5,
    LeftMouseDragged = 6,
    RightMouseDragged = 7,
    KeyDown = 10,
    KeyUp = 11,
    FlagsChanged = 12,
    SystemDefined = 14,
    ScrollWheel = 22,
    OtherMouseDown = 25,
    OtherMouseUp = 26,
    OtherMouseDragged = 27,
    Gesture = 29,
    Pressure = 34,
    // Notices a tap receives about itself; no mask bit selects them.
    TapDisabledByTimeout = 0xFFFFFFFEu,
    TapDisabledByUserInput = 0xFFFFFFFFu,
};

using EventMask = std::uint64_t;

constexpr EventMask eventMaskBit(EventType type) {
    const auto number = static_cast<std::uint32_t>(type);
    return number < 64 ? EventMask{1} << number : 0;
}

bool isMouseEvent(EventType type);
bool isKeyEvent(EventType type);

// Modifier bits of an event's flags.
namespace modifier {
inline constexpr std::uint64_t Shift = 1ull << 17;
inline constexpr std::uint64_t Control = 1ull << 18;
inline constexpr std::uint64_t Option = 1ull << 19;
inline constexpr std::uint64_t Command = 1ull << 20;
inline constexpr std::uint64_t Function = 1ull << 23;
// The bits that make a keyboard shortcut; other bits (Fn, device bits) do not change its meaning.
inline constexpr std::uint64_t ShortcutMask = Shift | Control | Option | Command;
}  // namespace modifier

// Virtual key codes of the ANSI keyboard layout.
namespace keycode {
inline constexpr std::uint16_t A = 0;
inline constexpr std::uint16_t C = 8;
inline constexpr std::uint16_t V = 9;
inline constexpr std::uint16_t Period = 47;
inline constexpr std::uint16_t LeftArrow = 123;
inline constexpr std::uint16_t RightArrow = 124;
inline constexpr std::uint16_t DownArrow = 125;
inline constexpr std::uint16_t UpArrow = 126;
}  // namespace keycode

// Mouse button numbers; 3 and above are further buttons.
namespace mouse_button {
inline constexpr std::int64_t Left = 0;
inline constexpr std::int64_t Right = 1;
inline constexpr std::int64_t Center = 2;
}  // namespace mouse_button

// Integer fields an event may carry besides its main values.
namespace event_field {
inline constexpr int MouseEventNumber = 0;
inline constexpr int ClickState = 1;
// The window a click posted to one process is meant for.
inline constexpr int TargetWindowNumber = 51;
}  // namespace event_field

enum class TouchPhase : unsigned {
    Began = 1u << 0,
    Moved = 1u << 1,
    Stationary = 1u << 2,
    Ended = 1u << 3,
    Cancelled = 1u << 4,
};

inline constexpr unsigned kAnyTouchPhase = 0xFFFFFFFFu;

struct Touch {
    std::string identity;
    TouchPhase phase = TouchPhase::Began;
    Point normalizedPosition;  // trackpad coordinates, 0 to 1 on each axis
    friend bool operator==(const Touch&, const Touch&) = default;
};

struct Event {
    EventType type = EventType::Null;
    Point location;  // event space
    std::int64_t buttonNumber = 0;
    std::uint16_t keyCode = 0;
    std::uint64_t flags = 0;
    double timestamp = 0;  // seconds; filled in when posted as 0
    std::map<int, std::int64_t> integerFields;
    // Gesture events: the kind the application sees (Gesture for touches, Pressure for a force
    // click), the subtype and the touches of the event.
    EventType gestureKind = EventType::Gesture;
    std::int16_t subtype = 0;
    std::vector<Touch> touches;
    std::int32_t sourcePid = 0;  // the posting process, filled in when posted

    std::int64_t integerField(int field) const;
    void setIntegerField(int field, std::int64_t value) { integerFields[field] = value; }
    std::vector<Touch> touchesMatching(unsigned phaseMask) const;

    // The event kind of a mouse action with a button: action 1 down, 0 up, 3 dragged, 6 moved
    // (the moved kind exists for the left button only). Nothing for any other pairing.
    static std::optional<EventType> mouseEventType(std::int32_t button, std::int32_t action);
    static Event mouse(EventType type, Point location, std::int64_t button);
    static Event key(std::uint16_t keyCode, bool down, std::uint64_t flags);

    friend bool operator==(const Event&, const Event&) = default;
};

// Posts to the session event tap: every enabled tap of the session sees it, then it goes where
// such an event goes (a click to the window under it, a key to the frontmost application).
// Mouse events move the cursor to their location.
void postEvent(Event event);
// Posts to one process only; taps do not see it.
void postEventToProcess(std::int32_t pid, Event event);

Point cursorPosition();

// A listen-only tap at the head of the session. Its callback runs on the main run loop of the
// process that made it, for events of the mask posted by any process of the session, and for
// the two notices about the tap itself (the tap is already disabled when the timeout notice
// arrives). The tap stays until it is destroyed.
class EventTap {
  public:
    using Callback = std::function<void(const Event&)>;

    // Nothing when the process is not trusted for Accessibility. A new tap is enabled.
    static std::unique_ptr<EventTap> create(EventMask mask, Callback callback);

    ~EventTap();
    EventTap(const EventTap&) = delete;
    EventTap& operator=(const EventTap&) = delete;

    void setEnabled(bool enabled);
    bool isEnabled() const;

    struct Impl;

  private:
    explicit EventTap(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> impl_;
};

struct Screen {
    Rect frame;     // screen space
    int depth = 0;  // bits per pixel
    friend bool operator==(const Screen&, const Screen&) = default;
};

std::vector<Screen> screens();  // the primary screen first
std::optional<Screen> mainScreen();

// The layer of the desktop windows, below every normal window.
inline constexpr std::int32_t kDesktopWindowLayer = -2147483624;

// One entry of the window list. Entries made by other programs may lack fields; readers decide
// what a missing field means.
struct WindowInfo {
    std::uint32_t number = 0;
    std::optional<std::int32_t> layer;
    std::optional<std::int32_t> ownerPid;
    std::string ownerName;
    std::optional<Rect> bounds;  // event space
    std::optional<std::int32_t> backingStoreType;
    bool onScreen = true;
    std::string name;
    friend bool operator==(const WindowInfo&, const WindowInfo&) = default;
};

// The on-screen windows of the session, front to back.
std::vector<WindowInfo> onScreenWindows();

// The item a window shows, as Accessibility reports a window's document: for a Finder folder
// window, its folder's path. Nothing for a window that shows no item or is gone, and nothing
// while this program is not trusted for Accessibility.
std::optional<std::string> windowDocumentPath(std::uint32_t windowNumber);

// Whether this program may post events and read other programs' windows. With prompt the
// system would ask the user; the request is recorded.
bool isProcessTrusted(bool prompt = false);

// The system alert volume, 0 to 1. A reading that fails has a non-zero status.
struct AlertVolumeReading {
    std::int32_t status = 0;
    float volume = 0;
};
AlertVolumeReading readAlertVolume();
// Returns a status (0: set). A change is announced to the session.
std::int32_t setAlertVolume(float volume);
// Sounds the system alert, announced to the session.
void playAlertSound();

inline constexpr const char* kAlertVolumeChangedNotification = "com.apple.sound.alertVolumeChanged";
inline constexpr const char* kSystemBeepNotification = "com.apple.systemBeep";

}  // namespace platform
