/*
 * Tests the three-finger tap on two levels. First, TouchTracker alone is fed built gesture events.
 * Then the full session runs, where a tap must post a middle click at the pointer that opens a
 * menu only over Finder. eventsOf turns Finger descriptions into the events a trackpad sends, and
 * tapCases gives the boundary table both levels use. A move of up to 0.03 on each axis and a rest
 * of up to 0.18 s still count, while 0.031 or 0.19 s do not, and exactly three fingers with a
 * recorded beginning are needed. Other tests cover which events run the check, the stored record,
 * skipped event kinds and malformed events.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "menu/touch_tracker.h"
#include "platform/log.h"
#include "tests/menu/pop_up_fixture.h"

namespace menuvia {
namespace {

using platform::Event;
using platform::Touch;
using platform::TouchPhase;
using testing::PopUpTest;

// One finger: where it was set down and lifted (normalized units) and how long it rested.
struct Finger {
    platform::Point began;
    platform::Point ended;
    // Seconds from the shared set-down to this finger's lift.
    double held = 0.05;
    // False leaves the finger out of the set-down event, though it still lifts later.
    bool hasBegan = true;
};

Event gesture(double timestamp, std::vector<Touch> touches) {
    Event event;
    event.type = platform::EventType::Gesture;
    event.timestamp = timestamp;
    event.touches = std::move(touches);
    return event;
}

// Gives each finger a distinct touch identity from its index.
std::string id(std::size_t index) {
    return "finger-" + std::to_string(index);
}

// The events a trackpad sends: every finger set down in one event at start (a finger without a
// beginning is missing there), then one event per lift, in order, which also reports the
// fingers still resting as stationary.
std::vector<Event> eventsOf(const std::vector<Finger>& fingers, double start) {
    std::vector<Event> events;
    std::vector<Touch> down;
    for (std::size_t i = 0; i < fingers.size(); ++i) {
        if (fingers[i].hasBegan) {
            down.push_back({id(i), TouchPhase::Began, fingers[i].began});
        }
    }
    events.push_back(gesture(start, down));
    // Lift order by rest time. stable_sort keeps equal times in index order, so still fingers of
    // 0.05 s lift by index; held 0.19 lifts last at start + 0.19.
    std::vector<std::size_t> order(fingers.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return fingers[a].held < fingers[b].held;
    });
    for (std::size_t k = 0; k < order.size(); ++k) {
        const auto lifted = order[k];
        // The lifted finger is reported at its end point. The fingers still resting are reported
        // as stationary at their start point, so only the last event has no resting touch.
        std::vector<Touch> touches = {{id(lifted), TouchPhase::Ended, fingers[lifted].ended}};
        for (std::size_t rest = k + 1; rest < order.size(); ++rest) {
            touches.push_back(
                {id(order[rest]), TouchPhase::Stationary, fingers[order[rest]].began});
        }
        events.push_back(gesture(start + fingers[lifted].held, touches));
    }
    return events;
}

struct TapCase {
    const char* name;
    std::vector<Finger> fingers;
    bool isTap;
};

// A finger that does not move and rests the default 0.05 s.
Finger still(double x = 0.5) {
    return {{x, 0.5}, {x, 0.5}};
}

std::vector<TapCase> tapCases() {
    // Moves exactly 0.03 on both axes and rests exactly 0.18 s, the largest values still taken as
    // a tap.
    const Finger atLimit{{0.0, 0.0}, {0.03, 0.03}, 0.18};
    const Finger movedX{{0.0, 0.0}, {0.031, 0.0}, 0.1};
    const Finger movedY{{0.0, 0.0}, {0.0, 0.031}, 0.1};
    const Finger held{{0.0, 0.0}, {0.0, 0.0}, 0.19};
    Finger noBeginning = still();
    noBeginning.hasBegan = false;
    return {
        {"three still fingers", {still(0.2), still(0.5), still(0.8)}, true},
        {"exactly 0.03 and exactly 0.18", {atLimit, still(0.5), still(0.8)}, true},
        {"moved 0.031 across", {movedX, still(0.5), still(0.8)}, false},
        {"moved 0.031 up", {still(0.2), movedY, still(0.8)}, false},
        {"held 0.19 s", {still(0.2), still(0.5), held}, false},
        {"two fingers", {still(0.2), still(0.5)}, false},
        {"four fingers", {still(0.2), still(0.4), still(0.6), still(0.8)}, false},
        {"an end without a beginning", {still(0.2), still(0.5), noBeginning}, false},
    };
}

// The tracker alone: the limits with exact binary values, the table empty after every check.
TEST(ThreeFingerTapCheck, BoundaryTable) {
    for (const auto& c : tapCases()) {
        // A fresh tracker for each case, so no record carries over.
        TouchTracker tracker;
        int checks = 0;
        bool tapped = false;
        // Starting at 0, the times are the exact binary values of the limits.
        for (const auto& event : eventsOf(c.fingers, 0.0)) {
            if (tracker.track(event) == TouchTracker::Step::CheckForTap) {
                ++checks;
                tapped = tracker.takeThreeFingerTap();
                // Every check empties the table, whether or not it found a tap.
                EXPECT_EQ(tracker.table().size(), 0u) << c.name;
            }
        }
        // Only the last lift leaves no finger resting.
        EXPECT_EQ(checks, 1) << c.name;
        // Compares the result of the one check with the expected answer for the case.
        EXPECT_EQ(tapped, c.isTap) << c.name;
    }
}

TEST(ThreeFingerTapCheck, OnlyAnEventWhoseTouchesHaveAllEndedRunsTheCheck) {
    TouchTracker tracker;
    EXPECT_EQ(tracker.track(gesture(1.0, {{"a", TouchPhase::Began, {0.2, 0.2}},
                                          {"b", TouchPhase::Began, {0.5, 0.2}},
                                          {"c", TouchPhase::Began, {0.8, 0.2}}})),
              TouchTracker::Step::Nothing);
    // One finger lifted while the others still rest: no check.
    EXPECT_EQ(tracker.track(gesture(1.05, {{"a", TouchPhase::Ended, {0.2, 0.2}},
                                           {"b", TouchPhase::Stationary, {0.5, 0.2}},
                                           {"c", TouchPhase::Moved, {0.8, 0.2}}})),
              TouchTracker::Step::Nothing);
    // The lifted finger "a" stays in the table until the check; a Moved touch counts as still
    // resting.
    EXPECT_EQ(tracker.table().size(), 3u);
    EXPECT_EQ(tracker.track(gesture(1.1, {{"b", TouchPhase::Ended, {0.5, 0.2}},
                                          {"c", TouchPhase::Ended, {0.8, 0.2}}})),
              TouchTracker::Step::CheckForTap);
    // All three fingers stayed in place, and the longest rest was 0.1 s, under the 0.18 s limit.
    EXPECT_TRUE(tracker.takeThreeFingerTap());

    // An event without touches runs the check at once, which empties the table.
    tracker.track(gesture(2.0, {{"a", TouchPhase::Began, {0.2, 0.2}}}));
    EXPECT_EQ(tracker.track(gesture(2.01, {})), TouchTracker::Step::CheckForTap);
    // Only one finger had begun, so no tap.
    EXPECT_FALSE(tracker.takeThreeFingerTap());
    EXPECT_EQ(tracker.table().size(), 0u);
}

// A record holds exactly two entries: the start point as text in "{x, y}" form and the start time
// as a double.
TEST(ThreeFingerTapCheck, RecordsKeepTheirTextForm) {
    TouchTracker tracker;
    tracker.track(gesture(3.5, {{"a", TouchPhase::Began, {0.25, 0.75}}}));
    const auto& record = tracker.table()["a"];
    EXPECT_EQ(record[kBeganPointKey].stringValue(), "{0.25, 0.75}");
    EXPECT_EQ(record[kBeganTimestampKey].doubleValue(), 3.5);
    EXPECT_EQ(record.size(), 2u);
}

// Through the session: the tap's gestures become a synthetic middle click over Finder only.
class ThreeFingerTap : public PopUpTest {
  protected:
    ThreeFingerTap() {
        openWindow("Photos", {"a.png"}, {"a.png"}, {100, 100, 600, 400});
        // The pointer rests inside the Photos window, where the synthetic click must land.
        platform::desktop::setCursorPosition({300, 300});
        platform::desktop::clearPostedEvents();
    }

    // Posts all events first, then gives the session 30 ms to handle them.
    void send(const std::vector<Event>& events) {
        for (const auto& event : events) {
            platform::postEvent(event);
        }
        runFor(std::chrono::milliseconds(30));
    }

    static std::size_t middlePresses() {
        return posted(platform::EventType::OtherMouseDown).size();
    }
};

// The same table through the session, starting at 1.0. Posted events and menus are cleared between
// cases, and the table must end empty each time.
TEST_F(ThreeFingerTap, BoundaryTableThroughTheSession) {
    for (const auto& c : tapCases()) {
        platform::desktop::clearPostedEvents();
        menus_.clear();
        send(eventsOf(c.fingers, 1.0));
        finishCapture();
        EXPECT_EQ(middlePresses(), c.isTap ? 1u : 0u) << c.name;
        EXPECT_EQ(menus_.size(), c.isTap ? 1u : 0u) << c.name;
        EXPECT_EQ(trigger().touches().table().size(), 0u) << c.name;
    }
}

TEST_F(ThreeFingerTap, TheClickIsAPressAPauseAndAReleaseAtThePointer) {
    send(eventsOf({still(0.2), still(0.5), still(0.8)}, 1.0));
    finishCapture();
    const auto presses = posted(platform::EventType::OtherMouseDown);
    const auto releases = posted(platform::EventType::OtherMouseUp);
    ASSERT_EQ(presses.size(), 1u);
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(presses[0].event.location, (platform::Point{300, 300}));
    EXPECT_EQ(presses[0].event.buttonNumber, platform::mouse_button::Center);
    // The release follows the press by at least 0.009 s.
    EXPECT_GE(releases[0].event.timestamp - presses[0].event.timestamp, 0.009);
    ASSERT_EQ(menus_.size(), 1u);
    EXPECT_EQ(menus_[0].paths, std::vector<std::string>{folderPath("Photos") + "/a.png"});
}

// The editor window (200 to 500 on each axis) covers the pointer, so not even the press is posted.
TEST_F(ThreeFingerTap, NoClickAwayFromFinder) {
    platform::WindowInfo editor;
    editor.layer = 0;
    editor.ownerPid = platform::desktop::addSimulatedApplication("com.example.editor", "Editor");
    editor.bounds = platform::Rect{200, 200, 300, 300};
    editor.backingStoreType = 1;
    platform::desktop::insertWindow(editor, 0);

    send(eventsOf({still(0.2), still(0.5), still(0.8)}, 1.0));
    finishCapture();
    EXPECT_EQ(middlePresses(), 0u);
    EXPECT_TRUE(menus_.empty());
}

// A pressure gesture and a positive subtype leave the one recorded finger in place. A gesture with
// subtype -1 is handled as a plain gesture without touches, which runs the check and empties the
// table.
TEST_F(ThreeFingerTap, PressureAndPositiveSubtypesLeaveTheTableAsItIs) {
    send({gesture(1.0, {{"a", TouchPhase::Began, {0.2, 0.2}}})});
    Event pressure = gesture(1.01, {});
    pressure.gestureKind = platform::EventType::Pressure;
    Event subtyped = gesture(1.02, {});
    subtyped.subtype = 1;
    send({pressure, subtyped});
    EXPECT_EQ(trigger().touches().table().size(), 1u);

    Event negative = gesture(1.03, {});
    negative.subtype = -1;  // read as a signed number: not positive
    send({negative});
    EXPECT_EQ(trigger().touches().table().size(), 0u);
}

// Each malformed event is dropped with exactly one log line and leaves the table empty. The cases
// are a NaN or infinite position, an infinite or NaN timestamp, an empty identity, and 5000
// touches in one event.
TEST_F(ThreeFingerTap, BadGestureEventsAreDroppedWithOneLogLine) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<Touch> crowd;
    crowd.reserve(5000);
    for (int i = 0; i < 5000; ++i) {
        crowd.push_back({id(static_cast<std::size_t>(i)), TouchPhase::Began, {0.5, 0.5}});
    }
    const std::vector<Event> bad = {
        gesture(1.0, {{"a", TouchPhase::Began, {nan, 0.5}}}),
        gesture(1.0, {{"a", TouchPhase::Ended, {0.5, inf}}}),
        gesture(inf, {{"a", TouchPhase::Began, {0.5, 0.5}}}),
        gesture(nan, {{"a", TouchPhase::Ended, {0.5, 0.5}}}),
        gesture(1.0, {{"", TouchPhase::Began, {0.5, 0.5}}}),
        gesture(1.0, crowd),
    };
    for (const auto& event : bad) {
        const platform::log::Capture log;
        send({event});
        EXPECT_EQ(log.count(), 1u);
        EXPECT_EQ(trigger().touches().table().size(), 0u);
    }
    // Three good fingers with NaN in place of the last one's end: no click.
    auto events = eventsOf({still(0.2), still(0.5), still(0.8)}, 1.0);
    // Puts NaN into the x of the last lift's ended touch, so the final event is bad and no middle
    // press follows.
    events.back().touches[0].normalizedPosition.x = nan;
    send(events);
    finishCapture();
    EXPECT_EQ(middlePresses(), 0u);
}

}  // namespace
}  // namespace menuvia
