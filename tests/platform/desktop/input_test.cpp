/*
 * Exercises the input layer in two parts. Pure checks cover how button and action numbers map to
 * event kinds, how mask bits are built, and how touches are filtered by phase. Tests on the
 * desktop fixture cover posting events, accessibility trust kept per program identity, and alert
 * volume changes and beeps announced to every process of the session. Helper processes started
 * through runHelper act as the other processes of that session.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/desktop.h"
#include "platform/input.h"
#include "platform/notify.h"
#include "platform/sim/desktop/state_store.h"
#include "tests/platform/desktop/desktop_fixture.h"

namespace {

using namespace platform;
using menuvia::testing::DesktopTest;

// An expected value of nullopt means the pair maps to no event type.
struct MouseCase {
    std::int32_t button;
    std::int32_t action;
    std::optional<EventType> expected;
};

void PrintTo(const MouseCase& mouse, std::ostream* out) {
    *out << "button " << mouse.button << ", action " << mouse.action;
}

class MouseEventKinds : public ::testing::TestWithParam<MouseCase> {};

TEST_P(MouseEventKinds, FollowTheButtonAndActionTable) {
    EXPECT_EQ(Event::mouseEventType(GetParam().button, GetParam().action), GetParam().expected);
}

// Per this table, each of buttons 0 to 2 maps action 1 to down, 0 to up and 3 to dragged. Action 6
// gives MouseMoved only with button 0. Any other button or action number gives no type.
INSTANTIATE_TEST_SUITE_P(
    Table, MouseEventKinds,
    ::testing::Values(
        MouseCase{0, 1, EventType::LeftMouseDown}, MouseCase{0, 0, EventType::LeftMouseUp},
        MouseCase{0, 3, EventType::LeftMouseDragged}, MouseCase{0, 6, EventType::MouseMoved},
        MouseCase{1, 1, EventType::RightMouseDown}, MouseCase{1, 0, EventType::RightMouseUp},
        MouseCase{1, 3, EventType::RightMouseDragged}, MouseCase{1, 6, std::nullopt},
        MouseCase{2, 1, EventType::OtherMouseDown}, MouseCase{2, 0, EventType::OtherMouseUp},
        MouseCase{2, 3, EventType::OtherMouseDragged}, MouseCase{2, 6, std::nullopt},
        MouseCase{3, 1, std::nullopt}, MouseCase{-1, 1, std::nullopt},
        MouseCase{0, 2, std::nullopt}, MouseCase{0, 7, std::nullopt}));

TEST(EventMasks, SelectTheirTypes) {
    const EventMask mask = eventMaskBit(EventType::SystemDefined) |
                           eventMaskBit(EventType::OtherMouseDown) |
                           eventMaskBit(EventType::OtherMouseUp) | eventMaskBit(EventType::Gesture);
    EXPECT_EQ(mask, 0x26004000u);
    // TapDisabledByTimeout has no mask bit, so no mask can select it.
    EXPECT_EQ(eventMaskBit(EventType::TapDisabledByTimeout), 0u);
}

TEST(EventTouches, MatchByPhase) {
    Event event;
    event.touches = {
        {"a", TouchPhase::Began, {}}, {"b", TouchPhase::Ended, {}}, {"c", TouchPhase::Moved, {}}};
    // kAnyTouchPhase selects all three touches; a single phase cast to unsigned keeps only the
    // touches in that phase.
    EXPECT_EQ(event.touchesMatching(kAnyTouchPhase).size(), 3u);
    const auto ended = event.touchesMatching(static_cast<unsigned>(TouchPhase::Ended));
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].identity, "b");
}

class Input : public DesktopTest {};

// Clearing first leaves only this test's three posts in the record.
TEST_F(Input, PostedEventsAreRecordedAndMouseEventsMoveTheCursor) {
    desktop::clearPostedEvents();
    postEvent(Event::mouse(EventType::MouseMoved, {300, 200}, mouse_button::Left));
    // Only the mouse event moves the cursor; the key event posted next leaves it at (300, 200).
    EXPECT_EQ(cursorPosition(), (Point{300, 200}));
    postEvent(Event::key(keycode::C, true, modifier::Command));
    EXPECT_EQ(cursorPosition(), (Point{300, 200}));
    // Sending to a process records that pid as targetPid, while plain postEvent leaves it empty.
    postEventToProcess(4321, Event::key(keycode::V, true, 0));

    const auto events = desktop::postedEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].event.type, EventType::MouseMoved);
    EXPECT_FALSE(events[0].targetPid.has_value());
    EXPECT_EQ(events[1].event.keyCode, keycode::C);
    EXPECT_EQ(events[1].event.flags, modifier::Command);
    // Posting stamps each event with this process's id and a positive timestamp.
    EXPECT_EQ(events[1].event.sourcePid, ::getpid());
    EXPECT_GT(events[1].event.timestamp, 0);
    EXPECT_EQ(events[2].targetPid, 4321);
}

// Asking with true shows the prompt, which the count records. An untrusted process cannot create
// an event tap, so create returns nullptr.
TEST_F(Input, AccessibilityTrustIsPerProgram) {
    EXPECT_FALSE(isProcessTrusted());
    EXPECT_FALSE(isProcessTrusted(true));
    EXPECT_EQ(desktop::accessibilityPromptCount(), 1);
    EXPECT_EQ(EventTap::create(~EventMask{0}, [](const Event&) {}), nullptr);

    // Trust belongs to an identity, so trusting a different program leaves this one untrusted.
    desktop::setAccessibilityTrusted("com.example.someone-else", true);
    EXPECT_FALSE(isProcessTrusted());
    trustThisProgram();
    EXPECT_TRUE(isProcessTrusted(true));
    // Already trusted, the second call with true shows no prompt, so the count stays at 1.
    EXPECT_EQ(desktop::accessibilityPromptCount(), 1);
    EXPECT_NE(EventTap::create(~EventMask{0}, [](const Event&) {}), nullptr);
    // Revoking this program's own identity takes effect on the very next check.
    desktop::setAccessibilityTrusted(desktop::currentProgramIdentity(), false);
    EXPECT_FALSE(isProcessTrusted());
}

TEST_F(Input, AlertVolumeChangesAreAnnounced) {
    int volumeChanges = 0;
    int beeps = 0;
    auto& center = DistributedNotificationCenter::shared();
    center.addObserver(std::string(kAlertVolumeChangedNotification), std::nullopt,
                       [&](const Notification& n) { volumeChanges += sim::fromThisSession(n); });
    center.addObserver(std::string(kSystemBeepNotification), std::nullopt,
                       [&](const Notification& n) { beeps += sim::fromThisSession(n); });

    ASSERT_EQ(setAlertVolume(0.5f), 0);
    EXPECT_EQ(readAlertVolume().status, 0);
    EXPECT_FLOAT_EQ(readAlertVolume().volume, 0.5f);
    ASSERT_EQ(setAlertVolume(0.5f), 0);                  // no change, no announcement
    const auto helper = runHelper({"volume", "0.001"});  // another process of the session
    ASSERT_EQ(helper.exitStatus, 0) << helper.standardError;
    EXPECT_FLOAT_EQ(readAlertVolume().volume, 0.001f);
    playAlertSound();

    // Two volume changes are expected: 0.5 from the starting value and 0.001 from the helper. The
    // repeated 0.5 is not announced.
    EXPECT_TRUE(runUntil([&] { return volumeChanges >= 2 && beeps >= 1; }));
    // Runs on for another 100 ms so any late extra announcement would still arrive and break the
    // exact counts below.
    runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(volumeChanges, 2) << helper.standardError;
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(desktop::alertSoundCount(), 1);
}

TEST_F(Input, AlertVolumeReadingsCanFail) {
    // While a read failure is set, readAlertVolume reports that status; passing nullopt clears it.
    desktop::setAlertVolumeReadFailure(-66);
    EXPECT_EQ(readAlertVolume().status, -66);
    desktop::setAlertVolumeReadFailure(std::nullopt);
    EXPECT_EQ(readAlertVolume().status, 0);
    // A NaN volume is refused with a nonzero status.
    EXPECT_NE(setAlertVolume(std::nanf("")), 0);
    // An out-of-range volume is accepted but stored clamped, so 7.0 reads back as 1.0.
    ASSERT_EQ(setAlertVolume(7.0f), 0);
    EXPECT_FLOAT_EQ(readAlertVolume().volume, 1.0f);
}

}  // namespace
