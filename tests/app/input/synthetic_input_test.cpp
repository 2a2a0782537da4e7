/*
 * Tests the synthetic key and mouse helpers through the events the simulated desktop records. The
 * fixture puts the cursor at (300, 200) and clears the event log before each test, and
 * sessionEvents fails on any event aimed at a single process, so every check is about events
 * posted to the whole session. Key strokes, the mouse button and action table, the at-cursor
 * sentinel and the left click are each checked for order, type, location and flags.
 */
#include "app/input/synthetic_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/desktop.h"
#include "platform/input.h"
#include "tests/app/support/util_fixture.h"

namespace menuvia {
namespace {

using platform::EventType;
using testing::UtilTest;

class SyntheticInput : public UtilTest {
  protected:
    SyntheticInput() {
        // A known cursor position lets the at-cursor cases expect (300, 200); clearing drops any
        // events from fixture setup.
        platform::desktop::setCursorPosition({300, 200});
        platform::desktop::clearPostedEvents();
    }

    // What reached the session event tap since the test began.
    static std::vector<platform::Event> sessionEvents() {
        std::vector<platform::Event> events;
        for (const auto& posted : platform::desktop::postedEvents()) {
            EXPECT_FALSE(posted.targetPid.has_value()) << "posted to one process only";
            events.push_back(posted.event);
        }
        return events;
    }
};

struct KeyCase {
    std::uint16_t keyCode;
    std::uint64_t flags;
    std::uint64_t postedFlags;
};

TEST_F(SyntheticInput, KeyStrokesPostDownThenUpWithTheirFlags) {
    // postedFlags is what must arrive, not what was passed: the arrow keys gain 0x800000 on top of
    // the modifier bits, so command alone is 0x100000 but command with the down arrow is 0x900000;
    // kFunctionKeyFlag on the up arrow leaves only 0x800000, and keys 122 and 127 without flags
    // post 0.
    const KeyCase cases[] = {
        {platform::keycode::V, kCommandFlags, 0x100000},            // paste
        {platform::keycode::V, kCommandOptionFlags, 0x180000},      // move here
        {platform::keycode::C, kCommandOptionFlags, 0x180000},      // copy as path names
        {platform::keycode::C, kCommandFlags, 0x100000},            // copy
        {platform::keycode::Period, kCommandShiftFlags, 0x120000},  // hidden files
        {platform::keycode::LeftArrow, 0, 0x800000},
        {platform::keycode::RightArrow, 0, 0x800000},
        {platform::keycode::DownArrow, kCommandFlags, 0x900000},
        {platform::keycode::UpArrow, kFunctionKeyFlag, 0x800000},
        {122, 0, 0},  // F1 sits just below the arrows and gets no flag
        {127, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "key " << c.keyCode << " flags " << c.flags);
        // Cleared for each case so the two-event count covers this stroke only.
        platform::desktop::clearPostedEvents();
        postKeyStroke(c.keyCode, c.flags);
        const auto events = sessionEvents();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].type, EventType::KeyDown);
        EXPECT_EQ(events[1].type, EventType::KeyUp);
        for (const auto& event : events) {
            EXPECT_EQ(event.keyCode, c.keyCode);
            EXPECT_EQ(event.flags, c.postedFlags);
        }
    }
}

struct MouseCase {
    std::int32_t button = 0;
    std::int32_t action = 0;
    std::optional<EventType> posted;
};

TEST_F(SyntheticInput, MouseEventsFollowTheButtonAndActionTable) {
    // Actions 1, 0 and 3 give down, up and dragged for buttons 0, 1 and 2; action 6 moves only
    // with button 0; every other pair posts nothing.
    const MouseCase cases[] = {
        {0, 1, EventType::LeftMouseDown},
        {0, 0, EventType::LeftMouseUp},
        {0, 3, EventType::LeftMouseDragged},
        {0, 6, EventType::MouseMoved},
        {1, 1, EventType::RightMouseDown},
        {1, 0, EventType::RightMouseUp},
        {1, 3, EventType::RightMouseDragged},
        {1, 6, std::nullopt},
        {2, 1, EventType::OtherMouseDown},
        {2, 0, EventType::OtherMouseUp},
        {2, 3, EventType::OtherMouseDragged},
        {2, 6, std::nullopt},
        // Unknown buttons and actions.
        {3, 1, std::nullopt},
        {-1, 1, std::nullopt},
        {0, 2, std::nullopt},
        {0, 5, std::nullopt},
        {0, 7, std::nullopt},
        {1, -1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "button " << c.button << " action " << c.action);
        platform::desktop::clearPostedEvents();
        postMouseEvent(c.button, c.action, 40.5f, 60.25f);
        const auto events = sessionEvents();
        if (!c.posted) {
            EXPECT_TRUE(events.empty());
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, *c.posted);
        EXPECT_EQ(events[0].buttonNumber, c.button);
        // The location passes through unchanged; 40.5 and 60.25 are exact in both float and
        // double.
        EXPECT_EQ(events[0].location, (platform::Point{40.5, 60.25}));
    }
}

TEST_F(SyntheticInput, TheCursorSentinelPostsAtTheCursorOnlyWhenBothCoordinatesCarryIt) {
    postMouseEvent(kOtherMouseButton, kMouseActionDown, kAtCursor, kAtCursor);
    postMouseEvent(kOtherMouseButton, kMouseActionUp, kAtCursor, kAtCursor);
    // Only x carries the sentinel, so no cursor position is used and x posts its raw value,
    // -1000000.
    postMouseEvent(kLeftMouseButton, kMouseActionMoved, kAtCursor, 10);
    const auto events = sessionEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, EventType::OtherMouseDown);
    EXPECT_EQ(events[0].location, (platform::Point{300, 200}));
    EXPECT_EQ(events[1].type, EventType::OtherMouseUp);
    EXPECT_EQ(events[1].location, (platform::Point{300, 200}));
    EXPECT_EQ(events[2].location, (platform::Point{-1000000, 10}));
}

TEST_F(SyntheticInput, ALeftClickIsDownThenUpAtTheCursorMarkedWithItsEventNumber) {
    // Both events sit at the cursor with button 0 and no flags, and each carries 999 in its mouse
    // event number field.
    postLeftClick();
    const auto events = sessionEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, EventType::LeftMouseDown);
    EXPECT_EQ(events[1].type, EventType::LeftMouseUp);
    for (const auto& event : events) {
        EXPECT_EQ(event.location, (platform::Point{300, 200}));
        EXPECT_EQ(event.buttonNumber, 0);
        EXPECT_EQ(event.flags, 0u);
        EXPECT_EQ(event.integerField(platform::event_field::MouseEventNumber), 999);
    }
}

}  // namespace
}  // namespace menuvia
