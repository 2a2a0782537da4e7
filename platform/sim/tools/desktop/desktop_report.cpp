/*
 * Prints a readable report of the simulated session: screens, pointer, frontmost application and
 * alert volume, then windows, recorded events and opened items. printSession is the one entry
 * point. The helpers turn platform records into text, and describe builds each event line from
 * eventName and modifiers. Every value is queried from the desktop, input and workspace calls at
 * print time, and the report keeps no state between calls.
 */
#include "platform/sim/tools/desktop/desktop_report.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/input.h"
#include "platform/workspace.h"

namespace platform::sim::desktop_tool {
namespace {

std::string eventName(EventType type) {
    switch (type) {
        case EventType::LeftMouseDown:
            return "left down";
        case EventType::LeftMouseUp:
            return "left up";
        case EventType::RightMouseDown:
            return "right down";
        case EventType::RightMouseUp:
            return "right up";
        case EventType::OtherMouseDown:
            return "other down";
        case EventType::OtherMouseUp:
            return "other up";
        case EventType::KeyDown:
            return "key down";
        case EventType::KeyUp:
            return "key up";
        case EventType::Gesture:
            return "gesture";
        default:
            // An event type without a name here prints as its number, so an unlisted type still
            // appears in the report.
            return fmt::format("type {}", static_cast<std::uint32_t>(type));
    }
}

// The prefix always comes out in the order Control, Option, Shift, Command: flags holding Command
// and Shift give "Shift-Command-". No flags give an empty string, so the key line reads just "key
// N".
std::string modifiers(std::uint64_t flags) {
    std::string text;
    if ((flags & modifier::Control) != 0) {
        text += "Control-";
    }
    if ((flags & modifier::Option) != 0) {
        text += "Option-";
    }
    if ((flags & modifier::Shift) != 0) {
        text += "Shift-";
    }
    if ((flags & modifier::Command) != 0) {
        text += "Command-";
    }
    return text;
}

std::string describe(const desktop::PostedEvent& posted) {
    const auto& event = posted.event;
    // The name is padded to 11 columns, longer than any fixed name here ("other down" is 10), so
    // the pid column lines up.
    std::string text = fmt::format("{:<11} by pid {}", eventName(event.type), event.sourcePid);
    // At most one kind of detail is added: location and button for mouse events, modifiers and key
    // code for key events, touch count for gestures, and nothing for other types.
    if (isMouseEvent(event.type)) {
        text += fmt::format(" at {} button {}", toString(event.location), event.buttonNumber);
    } else if (isKeyEvent(event.type)) {
        text += fmt::format(" {}key {}", modifiers(event.flags), event.keyCode);
    } else if (event.type == EventType::Gesture) {
        text += fmt::format(" {} touches", event.touches.size());
    }
    // The arrow and pid are printed only when the record carries a target pid.
    if (posted.targetPid) {
        text += fmt::format(" -> pid {}", *posted.targetPid);
    }
    return text;
}

// Without an owner name the pid is shown instead, and a missing pid prints as 0.
std::string owner(const WindowInfo& window) {
    return window.ownerName.empty() ? fmt::format("pid {}", window.ownerPid.value_or(0))
                                    : window.ownerName;
}

void printWindows() {
    fmt::print("Windows, front to back:\n");
    for (const auto& window : desktop::allWindows()) {
        // A missing layer prints as "-" and missing bounds as "(no bounds)", so every window keeps
        // one line of the same shape.
        fmt::print("  {:>5}  {:<10} layer {:<11} {}\n", window.number, owner(window),
                   window.layer ? fmt::format("{}", *window.layer) : "-",
                   window.bounds ? toString(*window.bounds) : "(no bounds)");
    }
    fmt::print("Finder windows:\n");
    for (const auto& window : desktop::finderWindows()) {
        // Each Finder window takes two lines, and the second lists its selected items joined by
        // commas.
        fmt::print("  {:>5}  {}  {}\n        selected: {}\n", window.number, window.folder.string(),
                   toString(window.bounds),
                   window.selection.empty() ? "(nothing)"
                                            : fmt::format("{}", fmt::join(window.selection, ", ")));
    }
    const auto onDesktop = desktop::desktopSelection();
    fmt::print("Desktop ({}), selected: {}\n", desktop::desktopFolder().string(),
               onDesktop.empty() ? "(nothing)" : fmt::format("{}", fmt::join(onDesktop, ", ")));
}

void printEvents(std::size_t eventCount) {
    const auto events = desktop::postedEvents();
    // Only the last eventCount events are kept. With 50 recorded and eventCount 20, first is 30,
    // and entries 30 to 49 print under "latest 20 of 50". With 5 recorded, first is 0 and all 5
    // print. The comparison keeps the unsigned subtraction from wrapping, and an eventCount of 0
    // prints none.
    const std::size_t first = events.size() > eventCount ? events.size() - eventCount : 0;
    fmt::print("Recorded events (latest {} of {}):\n", events.size() - first, events.size());
    for (std::size_t i = first; i < events.size(); ++i) {
        fmt::print("  {}\n", describe(events[i]));
    }
}

void printOpened() {
    fmt::print("Opened items:\n");
    for (const auto& opened : desktop::openedItems()) {
        // The "(with …)" suffix is added only when the record names an application.
        fmt::print("  {}{}\n", opened.item,
                   opened.application.empty() ? "" : fmt::format(" (with {})", opened.application));
    }
}

}  // namespace

void printSession(std::size_t eventCount) {
    for (const auto& screen : screens()) {
        fmt::print("Screen {} ({} bits)\n", toString(screen.frame), screen.depth);
    }
    fmt::print("Pointer at {}\n", toString(cursorPosition()));
    const auto front = Workspace::shared().frontmostApplication();
    fmt::print("Frontmost application: {}\n", front ? front->localizedName : "(none)");
    const auto volume = readAlertVolume();
    // A nonzero read status shows "(unreadable)", but the alert sound count is still printed.
    fmt::print("Alert volume: {}, alert sounded {} times\n",
               volume.status == 0 ? fmt::format("{}", volume.volume) : "(unreadable)",
               desktop::alertSoundCount());
    printWindows();
    printEvents(eventCount);
    printOpened();
}

}  // namespace platform::sim::desktop_tool
