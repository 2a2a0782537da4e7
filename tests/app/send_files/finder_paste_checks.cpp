/*
 * Reads back, through the simulated desktop, what a file command did: the key and mouse events it
 * posted, the general pasteboard's file URLs, how often the Accessibility settings were opened,
 * and the manual clock. postedKeys and postedMouseEvents filter the same record of posted events,
 * and findersPaste builds the key sequence that postedKeys is compared against. runUntil advances
 * the clock and then runs the main-loop work that has become due.
 */
#include "tests/app/send_files/finder_paste_checks.h"

#include <algorithm>

#include "app/input/accessibility_alert.h"
#include "platform/pasteboard.h"
#include "platform/runloop.h"
#include "platform/url.h"

namespace menuvia::testing {

void trustAccessibility(bool trusted) {
    platform::desktop::setAccessibilityTrusted(platform::desktop::currentProgramIdentity(),
                                               trusted);
}

std::vector<PostedKey> postedKeys() {
    std::vector<PostedKey> keys;
    for (const auto& posted : platform::desktop::postedEvents()) {
        if (platform::isKeyEvent(posted.event.type)) {
            // Only the shortcut modifier bits are kept, so other flag bits cannot break equality
            // with findersPaste. toSession is true when the event carried no target pid.
            keys.push_back({posted.event.type, posted.event.keyCode,
                            posted.event.flags & platform::modifier::ShortcutMask,
                            !posted.targetPid.has_value()});
        }
    }
    return keys;
}

std::vector<PostedKey> findersPaste(bool isCopy) {
    // For a copy the shortcut is Command alone; for a move, Command and Option together.
    const std::uint64_t shortcut = isCopy
                                       ? platform::modifier::Command
                                       : platform::modifier::Command | platform::modifier::Option;
    return {{platform::EventType::KeyDown, platform::keycode::V, shortcut, true},
            {platform::EventType::KeyUp, platform::keycode::V, shortcut, true}};
}

std::vector<platform::desktop::PostedEvent> postedMouseEvents() {
    std::vector<platform::desktop::PostedEvent> events;
    // Events are taken in the order they were posted, so the result keeps the posting order.
    for (auto& posted : platform::desktop::postedEvents()) {
        if (platform::isMouseEvent(posted.event.type)) {
            events.push_back(std::move(posted));
        }
    }
    return events;
}

std::vector<std::string> fileUrlsOf(const std::vector<std::string>& paths) {
    std::vector<std::string> urls;
    urls.reserve(paths.size());
    for (const auto& path : paths) {
        urls.push_back(platform::Url::fileUrl(path).string());
    }
    return urls;
}

std::vector<std::string> generalPasteboardFileUrls() {
    return platform::Pasteboard::general().fileURLs();
}

std::size_t accessibilitySettingsOpenings() {
    const auto opened = platform::desktop::openedItems();
    return static_cast<std::size_t>(
        std::count_if(opened.begin(), opened.end(), [](const platform::desktop::OpenedItem& item) {
            // Only exact matches with kAccessibilitySettingsURL are counted; any other opened item
            // is ignored.
            return item.item == kAccessibilitySettingsURL;
        }));
}

void runUntil(double seconds) {
    // The clock moves first, so timers due by that time can fire. runOnce with a zero wait is then
    // called until it returns false. For example, runUntil(start + 0.49) leaves a 0.5 s timer
    // pending.
    platform::clock().advanceTo(platform::Seconds(seconds));
    while (platform::RunLoop::main().runOnce(platform::Seconds(0))) {
    }
}

double now() {
    return platform::clock().now().count();
}

}  // namespace menuvia::testing
