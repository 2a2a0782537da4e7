/*
 * Tests how the pop-up trigger turns clicks and system events into a file menu. A middle-button
 * release over a Finder folder window starts one capture and one menu. Other buttons, another
 * application's window, an empty spot, a quit Finder or a disable notice start nothing. The
 * fixture opens one "Photos" window and clears posted events, so each test counts only the key
 * strokes it causes itself. Further tests follow the event tap through the delegate's start and
 * stop calls, and check what a tap timeout does with and without accessibility trust. Others cover
 * how the saved alert volume and the beep flag follow distributed notifications, and the recovery
 * from a damaged session state file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "platform/defaults.h"
#include "platform/locations.h"
#include "platform/log.h"
#include "platform/notify.h"
#include "platform/value.h"
#include "tests/menu/pop_up_fixture.h"

namespace menuvia {
namespace {

using platform::Point;
using platform::Rect;
using testing::PopUpTest;

class PopUpTrigger_ : public PopUpTest {
  protected:
    // Every test starts with the same folder window, whose bounds (100, 100, 600, 400) contain the
    // point (300, 300) that the clicks use; the menu later lists only a.png from it.
    PopUpTrigger_() {
        openWindow("Photos", {"a.png", "b.png"}, {"a.png"}, {100, 100, 600, 400});
        // Opening the window may post events of its own; clearing them lets keyStrokes count only
        // what the test triggers.
        platform::desktop::clearPostedEvents();
    }

    // Inserts a window owned by a second simulated application at index 0, where it covers any
    // Finder window under the given bounds, and returns the id from insertWindow.
    static std::uint32_t editorWindow(Rect bounds) {
        platform::WindowInfo editor;
        editor.layer = 0;
        editor.ownerPid =
            platform::desktop::addSimulatedApplication("com.example.editor", "Editor");
        editor.bounds = bounds;
        editor.backingStoreType = 1;
        return platform::desktop::insertWindow(editor, 0);
    }

    // Whether the capture started: it always posts Command-Option-C.
    static bool captureStarted() { return keyStrokes(0x180000) > 0; }
};

TEST_F(PopUpTrigger_, AMiddleClickOverAFinderWindowCapturesOnceOnTheRelease) {
    const Point inWindow{300, 300};
    // The press alone must not capture: the capture waits for the release of the same button.
    platform::postEvent(platform::Event::mouse(platform::EventType::OtherMouseDown, inWindow, 2));
    runFor(std::chrono::milliseconds(60));
    // Sixty milliseconds after the press, still no key stroke may have been posted.
    EXPECT_FALSE(captureStarted());

    platform::postEvent(platform::Event::mouse(platform::EventType::OtherMouseUp, inWindow, 2));
    // The first capture of a process also starts the open tool cold: a generous deadline.
    ASSERT_TRUE(runUntil([this] { return !menus_.empty(); }, std::chrono::milliseconds(10000)));
    // Lets the capture run to its end before the menu list is inspected.
    finishCapture();
    ASSERT_EQ(menus_.size(), 1u);
    EXPECT_EQ(menus_[0].paths, std::vector<std::string>{folderPath("Photos") + "/a.png"});
    // The click hit a window, not the empty desktop, which reports atSpace as true.
    EXPECT_FALSE(menus_[0].atSpace);
    // Exactly one key stroke: the release captured once, and the press added none.
    EXPECT_EQ(keyStrokes(0x180000), 1u);
}

// Each value names one situation that act() sets up before the shared checks of
// LeaveTheTapOnAndShowNoMenu.
enum class NoCapture {
    Button3OverFinder,
    OverAnotherApplicationsWindow,
    OverNoWindow,
    FinderNotRunning,
    ADisableNoticeByUserInput
};

// Each case on a session of its own, so that no case clicks on what an earlier one left.
class ClicksThatStartNoCapture : public PopUpTrigger_,
                                 public ::testing::WithParamInterface<NoCapture> {
  protected:
    void act(NoCapture what) {
        switch (what) {
            case NoCapture::Button3OverFinder:
                // Button 3 instead of the middle button, over the same point that captures in the
                // first test.
                middleClick({300, 300}, 3);
                break;
            case NoCapture::OverAnotherApplicationsWindow:
                // The editor window (250 to 450 on each axis) covers (300, 300), so the click
                // lands on the other application.
                editorWindow({250, 250, 200, 200});
                middleClick({300, 300});
                break;
            case NoCapture::OverNoWindow:
                // Far outside the Photos window, where no window is hit.
                middleClick({5000, 5000});
                break;
            case NoCapture::FinderNotRunning:
                // The click lands where the Finder window was, but Finder is no longer running.
                platform::desktop::quitFinder();
                middleClick({300, 300});
                break;
            case NoCapture::ADisableNoticeByUserInput: {
                platform::Event notice;
                notice.type = platform::EventType::TapDisabledByUserInput;
                // Calls the tap callback directly with a disable notice and no click; the tap must
                // still be enabled afterwards.
                trigger().eventTapCallback(notice);
                break;
            }
        }
    }
};

// For every case: no capture key stroke, no menu, and the tap stays on.
TEST_P(ClicksThatStartNoCapture, LeaveTheTapOnAndShowNoMenu) {
    act(GetParam());
    finishCapture();
    EXPECT_FALSE(captureStarted());
    EXPECT_TRUE(menus_.empty());
    EXPECT_TRUE(trigger().tapEnabled());
}

INSTANTIATE_TEST_SUITE_P(Cases, ClicksThatStartNoCapture,
                         ::testing::Values(NoCapture::Button3OverFinder,
                                           NoCapture::OverAnotherApplicationsWindow,
                                           NoCapture::OverNoWindow, NoCapture::FinderNotRunning,
                                           NoCapture::ADisableNoticeByUserInput));

// Stop only disables the existing tap. Two starts re-enable it without making a second tap, which
// the unchanged tap count shows.
TEST_F(PopUpTrigger_, TheTapIsMadeOnceAndOnlyEnabledAfterwards) {
    ASSERT_TRUE(trigger().tapExists());
    delegate().stopCGEvent();
    EXPECT_FALSE(trigger().tapEnabled());
    middleClick({300, 300});
    finishCapture();
    // With the tap disabled, the middle click is not heard at all.
    EXPECT_FALSE(captureStarted());

    const std::size_t taps = platform::desktop::eventTapCount();
    delegate().startCGEvent();
    delegate().startCGEvent();
    EXPECT_TRUE(trigger().tapEnabled());
    // Calling start twice made no new tap.
    EXPECT_EQ(platform::desktop::eventTapCount(), taps);
    middleClick({300, 300});
    finishCapture();
    EXPECT_EQ(menus_.size(), 1u);
}

// A second delegate of its own shows that a tap is made only once a start call runs while the
// program is trusted.
TEST_F(PopUpTrigger_, WithoutTrustNoTapIsMadeUntilALaterStart) {
    AppDelegate other;
    other.stopCGEvent();  // before any start: nothing
    EXPECT_FALSE(other.popUpTrigger().tapExists());
    platform::desktop::setAccessibilityTrusted(platform::desktop::currentProgramIdentity(), false);
    other.startCGEvent();
    // A start without trust leaves no tap behind, not even a disabled one.
    EXPECT_FALSE(other.popUpTrigger().tapExists());
    platform::desktop::setAccessibilityTrusted(platform::desktop::currentProgramIdentity(), true);
    other.startCGEvent();
    EXPECT_TRUE(other.popUpTrigger().tapEnabled());
}

// Reads the switch straight from the domain's property list file in the preferences folder, so the
// test sees what was written to disk. An unreadable or absent file gives a null Value.
platform::Value storedSwitch(const std::string& domain) {
    const auto file = platform::locations::preferencesFolder() / (domain + ".plist");
    const auto stored = platform::readPropertyListFile(file);
    return stored ? (*stored)["enableMenuviaContextMenu"] : platform::Value();
}

TEST_F(PopUpTrigger_, ATimeoutWhileTrustedEnablesTheTapAgain) {
    delegate().standardDefaults.set("enableMenuviaContextMenu", true);
    // Simulates the system disabling this process's taps by timeout; 30 ms gives the trigger time
    // to react.
    platform::desktop::disableEventTapsByTimeout(::getpid());
    runFor(std::chrono::milliseconds(30));
    EXPECT_TRUE(trigger().tapEnabled());
    // While trusted, the switch is left on.
    EXPECT_TRUE(delegate().standardDefaults.boolean("enableMenuviaContextMenu"));
    middleClick({300, 300});
    finishCapture();
    EXPECT_EQ(menus_.size(), 1u);
}

// Without trust, a timeout turns the switch off in the standard and the group defaults, writes
// both to disk and leaves the tap off.
TEST_F(PopUpTrigger_, ATimeoutWithoutTrustSwitchesThePopUpMenuOffInBothStores) {
    delegate().standardDefaults.set("enableMenuviaContextMenu", true);
    delegate().groupDefaults.set("enableMenuviaContextMenu", true);
    platform::desktop::setAccessibilityTrusted(platform::desktop::currentProgramIdentity(), false);
    platform::desktop::disableEventTapsByTimeout(::getpid());
    // The switch-off arrives later, so the test polls until both stores read false.
    EXPECT_TRUE(runUntil([this] {
        return !delegate().standardDefaults.boolean("enableMenuviaContextMenu") &&
               !delegate().groupDefaults.boolean("enableMenuviaContextMenu");
    }));

    EXPECT_FALSE(trigger().tapEnabled());
    const auto standard = storedSwitch(delegate().standardDefaults.domain());
    const auto group = storedSwitch(delegate().groupDefaults.domain());
    // Both files must hold the key before its boolean is read.
    ASSERT_FALSE(standard.isNull());
    ASSERT_FALSE(group.isNull());
    EXPECT_FALSE(standard.boolValue());
    EXPECT_FALSE(group.boolValue());
}

// Each step sets a user volume and whether the capture is holding the volume down, then checks the
// saved volume. Traced: after 0.7 is saved, 0.001 and 0.0 while holding keep 0.7. Without the
// hold, 0.0 is kept as a mute. While holding, 0.4 is still saved.
TEST_F(PopUpTrigger_, TheSavedAlertVolumeFollowsTheUserButNotTheCapture) {
    struct Step {
        float volume;
        bool captureHoldsItDown;
        double saved;
    };
    const Step steps[] = {
        {0.7F, false, 0.7F},
        {0.001F, true, 0.7F},  // the capture's own lowering
        {0.0F, true, 0.7F},
        {0.5F, false, 0.5F},
        {0.0F, false, 0.0},  // the user's mute is kept
        {0.001F, false, 0.001F},
        {0.4F, true, 0.4F},  // a real volume is saved even during a capture
    };
    // Heard on the same delivery as the trigger hears it, so the count says it has seen a change.
    int changes = 0;
    // Counts the volume notifications so each step can wait until the trigger has seen its change.
    const auto counter = platform::DistributedNotificationCenter::shared().addObserver(
        platform::kAlertVolumeChangedNotification, std::nullopt,
        [&changes](const platform::Notification&) { ++changes; });
    for (const auto& step : steps) {
        trigger().holdingVolumeLowered = step.captureHoldsItDown;
        const int before = changes;
        platform::setAlertVolume(step.volume);
        // Waits for this step's own notification before reading the saved volume.
        ASSERT_TRUE(runUntil([&] { return changes > before; })) << step.volume;
        EXPECT_FLOAT_EQ(static_cast<float>(delegate().savedAlertVolume),
                        static_cast<float>(step.saved))
            << step.volume;
    }
    // Clears the hold and the counter so the failure check below runs alone.
    trigger().holdingVolumeLowered = false;
    platform::DistributedNotificationCenter::shared().removeObserver(counter);

    // A failed reading leaves the saved volume.
    platform::desktop::setAlertVolumeReadFailure(-1);
    const platform::log::Capture log;
    // Delivers a volume notification by hand with empty object and user info; the failed reading
    // must log exactly one line.
    trigger().distribute_notif({platform::kAlertVolumeChangedNotification, "", {}});
    EXPECT_FLOAT_EQ(static_cast<float>(delegate().savedAlertVolume), 0.4F);
    EXPECT_EQ(log.count(), 1u);
}

// Playing the system alert sound sets the flag by notification. An unrelated notification name,
// delivered directly, leaves it false.
TEST_F(PopUpTrigger_, TheSystemBeepSetsTheBeepFlag) {
    trigger().beepFlag = false;
    platform::playAlertSound();
    EXPECT_TRUE(runUntil([this] { return trigger().beepFlag; }));
    trigger().beepFlag = false;
    trigger().distribute_notif({"com.example.other", "", {}});
    EXPECT_FALSE(trigger().beepFlag);
}

TEST_F(PopUpTrigger_, ASessionStateFileThatIsNoPropertyListStartsAFreshSession) {
    // Overwrites the session state file with bytes that are no valid property list.
    std::ofstream(platform::desktop::stateFolder() / "state.plist", std::ios::trunc)
        << "not a property list \xff\xfe";
    const platform::log::Capture log;
    middleClick({300, 300});
    finishCapture();
    // The fresh session has no folder window: the click lands on the empty desktop.
    ASSERT_EQ(menus_.size(), 1u);
    // The menu names the Desktop folder of the home directory, and atSpace is true.
    EXPECT_EQ(menus_[0].paths, std::vector<std::string>{home() + "/Desktop"});
    EXPECT_TRUE(menus_[0].atSpace);
    // The damaged file is reported in the log.
    EXPECT_TRUE(log.contains("is damaged"));
}

}  // namespace
}  // namespace menuvia
