/*
 * Tests an event tap whose mask covers middle-button releases, key downs and gestures: which
 * posted events reach its callback, and when the tap is disabled. SetUp trusts the test program
 * and creates the tap, whose callback appends each event it gets to received_. Events are
 * delivered only while the main run loop turns, so each test waits with runUntil for the first
 * one. settle then lets any later deliveries arrive before the count is checked.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/desktop.h"
#include "platform/input.h"
#include "tests/platform/desktop/desktop_fixture.h"

namespace {

using namespace platform;
using menuvia::testing::DesktopTest;

// OtherMouseDown is not in the mask, so a middle-button press posted by the helper must not reach
// the tap, which the first test checks.
constexpr EventMask kMiddleClicksAndKeys = eventMaskBit(EventType::OtherMouseUp) |
                                           eventMaskBit(EventType::KeyDown) |
                                           eventMaskBit(EventType::Gesture);

class EventTaps : public DesktopTest {
  protected:
    void SetUp() override {
        trustThisProgram();
        // Trust is granted first because the tap is created right after it; a null tap ends the
        // test in SetUp.
        tap_ = EventTap::create(kMiddleClicksAndKeys,
                                [this](const Event& event) { received_.push_back(event); });
        ASSERT_NE(tap_, nullptr);
    }

    // Lets every notification that is under way arrive.
    void settle() {
        // The condition never holds, so this always turns the loop for the full 150 ms.
        runUntil([] { return false; }, std::chrono::milliseconds(150));
    }

    std::unique_ptr<EventTap> tap_;
    std::vector<Event> received_;
};

TEST_F(EventTaps, SeeEventsThatAnotherProcessPosts) {
    // Button 2 with action 1 and then action 0 makes a middle press and its release in the
    // helper's process; only the release matches the mask.
    ASSERT_EQ(runHelper({"post-mouse", "2", "1", "400", "300"}).exitStatus, 0);
    ASSERT_EQ(runHelper({"post-mouse", "2", "0", "400", "300"}).exitStatus, 0);
    ASSERT_TRUE(runUntil([&] { return !received_.empty(); }));
    settle();

    ASSERT_EQ(received_.size(), 1u);  // the press is not in the mask
    EXPECT_EQ(received_[0].type, EventType::OtherMouseUp);
    EXPECT_EQ(received_[0].buttonNumber, mouse_button::Center);
    EXPECT_EQ(received_[0].location, (Point{400, 300}));
    // The event came from the helper, so its source pid is not this process's.
    EXPECT_NE(received_[0].sourcePid, ::getpid());
}

TEST_F(EventTaps, SeeThisProcesssOwnEventsButNotThoseSentToOneProcess) {
    Event gesture;
    gesture.type = EventType::Gesture;
    gesture.timestamp = 10.5;
    gesture.touches = {{"f1", TouchPhase::Began, {0.2, 0.3}},
                       {"f2", TouchPhase::Ended, {0.4, 0.5}}};
    // A session-wide post reaches this process's own tap, while the key aimed at this pid with
    // postEventToProcess does not, which is why exactly one event is expected.
    postEvent(gesture);
    postEventToProcess(::getpid(), Event::key(keycode::C, true, 0));
    ASSERT_TRUE(runUntil([&] { return !received_.empty(); }));
    settle();

    ASSERT_EQ(received_.size(), 1u);
    // The touches and the timestamp arrive unchanged through the tap.
    EXPECT_EQ(received_[0].touches, gesture.touches);
    EXPECT_EQ(received_[0].timestamp, 10.5);
}

TEST_F(EventTaps, ADisabledTapHearsNothingUntilEnabledAgain) {
    tap_->setEnabled(false);
    // The key posted while the tap is disabled has a different code from the one posted after, so
    // received_[0] can only be the later key.
    ASSERT_EQ(runHelper({"post-key", "8", "0"}).exitStatus, 0);
    settle();
    EXPECT_TRUE(received_.empty());

    tap_->setEnabled(true);
    ASSERT_EQ(runHelper({"post-key", "9", "0"}).exitStatus, 0);
    ASSERT_TRUE(runUntil([&] { return !received_.empty(); }));
    EXPECT_EQ(received_[0].keyCode, keycode::V);
}

TEST_F(EventTaps, ATimeoutDisablesTheTapAndTellsItOnce) {
    // The first call disables this process's taps and delivers one TapDisabledByTimeout event; a
    // second call on a tap that is already disabled delivers nothing more.
    desktop::disableEventTapsByTimeout(::getpid());
    ASSERT_TRUE(runUntil([&] { return !received_.empty(); }));
    EXPECT_EQ(received_[0].type, EventType::TapDisabledByTimeout);
    EXPECT_FALSE(tap_->isEnabled());

    desktop::disableEventTapsByTimeout(::getpid());
    settle();
    EXPECT_EQ(received_.size(), 1u);
}

// Revoking trust stops the taps of the program that lost it, as a timeout does, and only those.
TEST_F(EventTaps, RevokedTrustDisablesOnlyTheTapsOfTheProgramThatLostIt) {
    // Trust granted to and taken from another identity must leave this tap running.
    desktop::setAccessibilityTrusted("org.example.other", true);
    desktop::setAccessibilityTrusted("org.example.other", false);
    settle();
    EXPECT_TRUE(received_.empty());
    EXPECT_TRUE(tap_->isEnabled());

    // Losing this program's own trust delivers the same TapDisabledByTimeout event, and a helper
    // key posted afterwards is not received, so the count stays at one.
    desktop::setAccessibilityTrusted(desktop::currentProgramIdentity(), false);
    ASSERT_TRUE(runUntil([&] { return !received_.empty(); }));
    EXPECT_EQ(received_[0].type, EventType::TapDisabledByTimeout);
    EXPECT_FALSE(tap_->isEnabled());
    ASSERT_EQ(runHelper({"post-key", "8", "0"}).exitStatus, 0);
    settle();
    EXPECT_EQ(received_.size(), 1u);
}

TEST_F(EventTaps, ADestroyedTapIsNotCalled) {
    // The tap is destroyed before the post, so any call to its callback after this point would
    // show up in received_.
    tap_.reset();
    postEvent(Event::key(keycode::C, true, 0));
    settle();
    EXPECT_TRUE(received_.empty());
}

}  // namespace
