/*
 * Actions of the desktop tool. Those returning int give 0 when done and 1 when refused, printing
 * what happened to standard output and the reason for a refusal to standard error. They drive the
 * simulated desktop: they open folder windows and find them by standardized path, and select items
 * either on the desktop or in a folder window. They also move the pointer, post synthetic middle
 * clicks and three-finger taps, and set accessibility trust, alert volume and an artificial key
 * delay.
 */
#include "platform/sim/tools/desktop/desktop_actions.h"

#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/desktop.h"
#include "platform/input.h"
#include "platform/notify.h"
#include "platform/path.h"

namespace platform::sim::desktop_tool {
namespace {

// A physical button is held this long; a finger rests this long on the trackpad for a tap.
constexpr std::chrono::milliseconds kButtonHold{10};
// In seconds, like event timestamps; the Ended event is stamped this much after Began, with no
// real wait between posting the two.
constexpr double kTapDuration = 0.05;

// Both sides are standardized before comparing, so spellings that standardize to the same path
// match; the first match in the order finderWindows returns wins.
std::optional<desktop::FinderWindow> windowShowing(const std::string& folder) {
    const auto wanted = path::standardized(folder);
    for (const auto& window : desktop::finderWindows()) {
        if (path::standardized(window.folder.string()) == wanted) {
            return window;
        }
    }
    return std::nullopt;
}

bool isFolder(const std::string& folder) {
    std::error_code error;
    return std::filesystem::is_directory(folder, error);
}

// Based on steady_clock, so timestamps keep rising even if the wall clock is changed between
// calls.
double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Three touches with the ids finger-1 to finger-3 at fixed positions, all in one phase; a Began
// and an Ended event carrying the same ids make one tap.
Event fingers(TouchPhase phase, double timestamp) {
    Event event;
    event.type = EventType::Gesture;
    event.timestamp = timestamp;
    const Point positions[] = {{0.3, 0.5}, {0.5, 0.5}, {0.7, 0.5}};
    int index = 0;
    for (const auto& position : positions) {
        event.touches.push_back({fmt::format("finger-{}", ++index), phase, position});
    }
    return event;
}

// Lays the selected desktop items out in a column at the desktop's right edge and puts the
// pointer on the first, as a person who clicked them leaves it: a middle click then lands on an
// icon, not on empty desktop space.
void placeDesktopIcons(const std::vector<std::string>& names) {
    const auto numbers = desktop::desktopWindowNumbers();
    if (numbers.empty()) {
        return;
    }
    // Falls back to 1920 by 1080 at the origin when no window matches the first desktop number or
    // it has no bounds.
    Rect area{{0, 0}, {1920, 1080}};
    for (const auto& window : desktop::allWindows()) {
        if (window.number == numbers.front() && window.bounds) {
            area = *window.bounds;
        }
    }
    constexpr double kIconWidth = 80;
    constexpr double kIconHeight = 90;
    for (std::size_t index = 0; index < names.size(); ++index) {
        // With the fallback area, x is 0 + 1920 - 80 - 20 = 1820 for every icon and y is 40 + 90 ×
        // index, so the first icon sits at (1820, 40) and the second at (1820, 130), each 80 by
        // 90.
        const Rect frame{{area.origin.x + area.size.width - kIconWidth - 20,
                          area.origin.y + 40 + kIconHeight * static_cast<double>(index)},
                         {kIconWidth, kIconHeight}};
        desktop::setItemFrame(numbers.front(), names[index], frame);
        fmt::print("icon of {} at {}\n", names[index], toString(frame));
    }
    // This repeats the first icon's frame; with the fallback area its centre is (1820 + 40, 40 +
    // 45) = (1860, 85).
    const Rect first{{area.origin.x + area.size.width - kIconWidth - 20, area.origin.y + 40},
                     {kIconWidth, kIconHeight}};
    const Point centre{first.origin.x + first.size.width / 2,
                       first.origin.y + first.size.height / 2};
    desktop::setCursorPosition(centre);
    fmt::print("pointer at {}\n", toString(centre));
}

}  // namespace

// The folder must be an absolute path to an existing folder; the window opens on its standardized
// path, and bounds, when given, are then applied to the number it returned.
int openWindow(const std::string& folder, const std::optional<Rect>& bounds) {
    if (!path::isAbsolute(folder) || !isFolder(folder)) {
        fmt::print(stderr, "desktop: {} is no folder (an absolute path is needed)\n", folder);
        return 1;
    }
    const auto number = desktop::openFinderWindow(path::standardized(folder));
    if (bounds) {
        desktop::setFinderWindowBounds(number, *bounds);
    }
    fmt::print("Finder window {} shows {}\n", number, folder);
    return 0;
}

bool sessionBusReachable() {
    return DistributedNotificationCenter::shared().connectedToBus();
}

// An empty list selects nothing and succeeds.
int select(const std::vector<std::string>& paths) {
    if (paths.empty()) {
        return 0;
    }
    for (const auto& item : paths) {
        std::error_code error;
        // symlink_status makes a dangling symbolic link count as present; a status that cannot be
        // read counts as absent.
        if (!std::filesystem::exists(std::filesystem::symlink_status(item, error))) {
            fmt::print(stderr, "desktop: cannot select {}: no such item\n", item);
            return 1;
        }
    }
    // Every item must be absolute and share the first item's parent: /a/x and /a/y select x and y
    // in /a, while adding /b/z refuses the whole call.
    const auto folder = path::deletingLastComponent(path::standardized(paths.front()));
    std::vector<std::string> names;
    for (const auto& item : paths) {
        const auto standardized = path::standardized(item);
        if (!path::isAbsolute(standardized) ||
            path::deletingLastComponent(standardized) != folder) {
            fmt::print(stderr, "desktop: select items of one folder, by absolute path\n");
            return 1;
        }
        names.push_back(path::lastComponent(standardized));
    }
    // Items of the desktop folder are selected on the desktop itself and laid out there, not shown
    // in a window.
    if (folder == path::standardized(desktop::desktopFolder().string())) {
        desktop::setDesktopSelection(names);
        fmt::print("selected on the desktop: {}\n", fmt::join(names, ", "));
        placeDesktopIcons(names);
        return 0;
    }
    if (!isFolder(folder)) {
        fmt::print(stderr, "desktop: {} is no folder\n", folder);
        return 1;
    }
    // The selection is set on the window number this call returns.
    const auto number = desktop::openFinderWindow(folder);
    desktop::setFinderSelection(number, names);
    fmt::print("selected in Finder window {} ({}): {}\n", number, folder, fmt::join(names, ", "));
    return 0;
}

int movePointer(Point to) {
    desktop::setCursorPosition(to);
    fmt::print("pointer at {}\n", toString(to));
    return 0;
}

int movePointerToWindow(const std::string& folder) {
    const auto window = windowShowing(folder);
    if (!window) {
        fmt::print(stderr, "desktop: no Finder window shows {}\n", folder);
        return 1;
    }
    const auto& bounds = window->bounds;
    return movePointer(
        {bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2});
}

// The press and the release go to the same point, read once from the pointer when none is given;
// the hold between them is a real sleep on this thread.
int middleClick(std::optional<Point> at) {
    const Point where = at.value_or(cursorPosition());
    postEvent(Event::mouse(EventType::OtherMouseDown, where, mouse_button::Center));
    std::this_thread::sleep_for(kButtonHold);
    postEvent(Event::mouse(EventType::OtherMouseUp, where, mouse_button::Center));
    fmt::print("middle click at {}\n", toString(where));
    return 0;
}

int threeFingerTap() {
    const double start = monotonicSeconds();
    postEvent(fingers(TouchPhase::Began, start));
    postEvent(fingers(TouchPhase::Ended, start + kTapDuration));
    fmt::print("three-finger tap (pointer at {})\n", toString(cursorPosition()));
    return 0;
}

int setTrust(const std::string& program, bool trusted) {
    desktop::setAccessibilityTrusted(program, trusted);
    fmt::print("Accessibility trust for {}: {}\n", program, trusted ? "granted" : "revoked");
    return 0;
}

int setAlertVolume(double volume) {
    // Written as a negated range test so that NaN, which fails every comparison, is refused as
    // well.
    if (!(volume >= 0.0 && volume <= 1.0)) {
        fmt::print(stderr, "desktop: the alert volume lies between 0 and 1\n");
        return 1;
    }
    platform::setAlertVolume(static_cast<float>(volume));
    fmt::print("alert volume {}\n", volume);
    return 0;
}

int slowFinder(long long milliseconds) {
    if (milliseconds < 0) {
        fmt::print(stderr, "desktop: a delay is 0 or more milliseconds\n");
        return 1;
    }
    const std::chrono::milliseconds delay{milliseconds};
    // The same delay, zero included, is set for Command-C and for Command-Option-C.
    for (const auto modifiers : {modifier::Command, modifier::Command | modifier::Option}) {
        desktop::setFinderKeyDelay(keycode::C, modifiers, delay);
    }
    fmt::print("Finder takes {} ms over Command-C and Command-Option-C\n", milliseconds);
    return 0;
}

}  // namespace platform::sim::desktop_tool
