// Launching inside one process: what happens as launching finishes and when the run loop first
// turns, the status item, the preferences window with its tip sheet, and termination.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/constants.h"
#include "app/updater.h"
#include "menu/pop_up_trigger.h"
#include "platform/defaults.h"
#include "platform/desktop.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/notify.h"
#include "platform/runloop.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/status_item.h"
#include "platform/ui/window.h"
#include "rules/app_group.h"
#include "tests/app/support/app_fixture.h"
#include "tests/app/support/finder_windows.h"

namespace menuvia {
namespace {

using platform::ui::Presentation;
using testing::agentSatisfied;

// The page that pressing OK in the tip opens; wasOpened checks for it among the opened items.
constexpr const char* kTipPage = "https://www.orvane.cn/menuvia/open-menu-separately";
// The alert is matched by this exact message text, so a change to its wording must be made here
// too.
constexpr const char* kTipText =
    "On macOS Sonoma, the system prohibits finder extensions in the directory where iCloud is "
    "enabled, so the function of opening the Menuvia menu separately is added. Please see the "
    "official website for details.";

// Scans every item the simulated desktop recorded as opened and compares each for an exact match.
bool wasOpened(const std::string& item) {
    const auto opened = platform::desktop::openedItems();
    return std::any_of(opened.begin(), opened.end(),
                       [&item](const auto& each) { return each.item == item; });
}

class LaunchTest : public testing::AppTest {
  protected:
    platform::Defaults& standard() { return platform::Defaults::standard(); }
    // The group suite is the store that requests from the extension arrive in.
    platform::Defaults& group() { return platform::Defaults::suite(kGroupSuite); }
    platform::ui::Application& application() { return platform::ui::Application::shared(); }

    // Makes the delegate and finishes launching; the run loop has not turned yet.
    AppDelegate& launch() {
        // The delegate exists before finishLaunching runs. Work deferred to the first run-loop
        // turn has not happened yet.
        auto& made = makeDelegate();
        application().finishLaunching();
        return made;
    }
    bool preferencesShown() { return delegate().prefswindow->isVisible(); }
    // The tip as it must read, with its suppression box and its two buttons.
    platform::ui::Expectation& expectTip() {
        // The tip must be a sheet with an empty informative text, a suppression box with this
        // title, and the buttons OK then Cancel, in that order. Callers register it before launch
        // so the agent can answer the sheet when it appears.
        return agent_->expectAlert(kTipText)
            .withInformativeText("")
            .shownAs(Presentation::Sheet)
            .then([](platform::ui::Prompt& prompt) {
                const auto& tip = dynamic_cast<platform::ui::Alert&>(prompt);
                EXPECT_TRUE(tip.showsSuppressionButton());
                EXPECT_EQ(tip.suppressionButton().title(), "Don't remind me next time");
                std::vector<std::string> buttons;
                for (const auto& button : tip.buttons()) {
                    buttons.push_back(button->title());
                }
                EXPECT_EQ(buttons, (std::vector<std::string>{"OK", "Cancel"}));
            });
    }
};

// The tip is expected and cancelled. The preferences window must appear only after the run loop
// turns, and only once 0.1 s of simulated time has passed.
TEST_F(LaunchTest, TheFirstTurnOfTheRunLoopShowsThePreferencesWithTheTip) {
    expectTip().cancel();
    launch();
    EXPECT_FALSE(preferencesShown());
    // The clock reading at launch marks the first turn. The window is then due at turned + 0.1, so
    // the step to turned + 0.09 must still leave it hidden.
    const double turned = platform::clock().now().count();
    const auto runUntil = [](double seconds) {
        platform::clock().advanceTo(platform::Seconds(seconds));
        // With a zero timeout the loop handles all work that is ready and stops as soon as runOnce
        // reports nothing handled.
        while (platform::RunLoop::main().runOnce(platform::Seconds(0))) {
        }
    };
    runUntil(turned);
    runUntil(turned + 0.09);
    EXPECT_FALSE(preferencesShown()) << "the window comes a tenth of a second after the turn";
    // drain goes past the remaining hundredth of a second and shows the window.
    drain();
    EXPECT_TRUE(preferencesShown());
    EXPECT_TRUE(delegate().prefswindow->isKeyWindow());
    EXPECT_TRUE(application().isActive());
    EXPECT_TRUE(agentSatisfied(*agent_));
}

TEST_F(LaunchTest, ItsOwnQuitNoticeLeavesThisInstanceRunningButAnotherOnesEndsIt) {
    expectTip().cancel();
    launch();
    drain();
    EXPECT_FALSE(application().isTerminated());
    // A quit notice posted with the group notification object must terminate the application.
    platform::DistributedNotificationCenter::shared().post("TellMenuviaToQuit",
                                                           kGroupNotificationObject);
    drain();
    EXPECT_TRUE(application().isTerminated());
}

TEST_F(LaunchTest, ASuppressedTipIsNotShownAgain) {
    standard().set("NotNeedRemindForTipAboutPopupMenuvia", true);
    launch();
    drain();
    EXPECT_TRUE(preferencesShown());
    // Opening the preferences again must not bring the tip back once the suppression key is set.
    delegate().openPreferences();
    drain();
    EXPECT_TRUE(agent_->shown().empty()) << agent_->report();
}

TEST_F(LaunchTest, AWaitingExtensionRequestRunsInsteadOfThePreferences) {
    const auto documents = makeFolder("Documents");
    storeGrant(documents);
    // A request waiting in the group store is handled at launch. Finder shows the granted folder,
    // the request key is removed, and neither the preferences nor any prompt appears.
    group().set("DicOfActionFromExtension",
                platform::Dictionary{{"Action", "openCommonPath"}, {"Path", "~/Documents"}});
    launch();
    drain();
    EXPECT_TRUE(testing::finderShows(documents));
    EXPECT_FALSE(group().contains("DicOfActionFromExtension"));
    EXPECT_FALSE(preferencesShown());
    EXPECT_TRUE(agent_->shown().empty()) << agent_->report();
}

TEST_F(LaunchTest, AStartOnlyRequestOpensNothingAtAll) {
    // Here OnlyLaunchMenuviaFromExtension is the string "1". Even with a path present, nothing
    // opens, and the request is still consumed.
    group().set(
        "DicOfActionFromExtension",
        platform::Dictionary{
            {"Action", "openCommonPath"}, {"Path", "~"}, {"OnlyLaunchMenuviaFromExtension", "1"}});
    launch();
    drain();
    EXPECT_TRUE(testing::finderFolders().empty());
    EXPECT_FALSE(group().contains("DicOfActionFromExtension"));
    EXPECT_FALSE(preferencesShown());
}

TEST_F(LaunchTest, TheRelaunchAfterSleepRemovesItsMarkAndOpensNoWindow) {
    // The sleep mark is removed at launch, and that launch shows no window and no prompt.
    standard().set("restartBySleepNotification", true);
    launch();
    drain();
    EXPECT_FALSE(standard().contains("restartBySleepNotification"));
    EXPECT_FALSE(preferencesShown());
    EXPECT_TRUE(agent_->shown().empty());
}

TEST_F(LaunchTest, ARequestAtTheRelaunchLeavesTheMarkForTheNextLaunch) {
    standard().set("restartBySleepNotification", true);
    // A start-only request arriving together with the sleep mark leaves the mark set.
    group().set("DicOfActionFromExtension",
                platform::Dictionary{{"OnlyLaunchMenuviaFromExtension", true}});
    launch();
    drain();
    EXPECT_TRUE(standard().boolean("restartBySleepNotification"));
}

TEST_F(LaunchTest, TheStatusItemFollowsTheHiddenIconSetting) {
    standard().set("hiddenIconInStatusBar", true);
    standard().set("NotNeedRemindForTipAboutPopupMenuvia", true);
    launch();
    auto& bar = platform::ui::StatusBar::system();
    // With the icon hidden at launch, no status item is made at all.
    EXPECT_TRUE(bar.items().empty()) << "a hidden icon is not even made";

    standard().set("hiddenIconInStatusBar", false);
    // Re-reading the setting makes exactly one item. It has the template image menuIcon, the
    // delegate's menu and a variable length.
    delegate().updateStatusBarItem();
    ASSERT_EQ(bar.items().size(), 1u);
    const auto& item = *bar.items().front();
    EXPECT_TRUE(item.isVisible());
    ASSERT_TRUE(item.image().has_value());
    EXPECT_EQ(item.image()->name, "menuIcon");
    EXPECT_TRUE(item.image()->isTemplate);
    EXPECT_EQ(item.menu(), delegate().menu);
    EXPECT_EQ(item.length(), platform::ui::kVariableStatusItemLength);

    standard().set("hiddenIconInStatusBar", true);
    delegate().updateStatusBarItem();
    // Hiding keeps the same item, so the item reference taken earlier still refers to it and only
    // its visibility changes.
    EXPECT_EQ(bar.items().size(), 1u) << "the item is hidden, never removed";
    EXPECT_FALSE(item.isVisible());
}

TEST_F(LaunchTest, LaunchingNotesTheUsersOwnFoldersAndTheAlertVolume) {
    platform::setAlertVolume(0.25F);
    auto& launched = launch();
    EXPECT_EQ(launched.realDesktopPath, home() + "/Desktop");
    EXPECT_EQ(launched.realLibraryPath, home() + "/Library");
    // The volume set before launch is read back during launch and stored on the delegate.
    EXPECT_FLOAT_EQ(static_cast<float>(launched.savedAlertVolume), 0.25F);
}

TEST_F(LaunchTest, AnAlertVolumeThatCannotBeReadIsNotedAndLogged) {
    // A read failure with code -50 leaves the saved volume as NaN and logs the code.
    platform::desktop::setAlertVolumeReadFailure(-50);
    platform::log::Capture log;
    EXPECT_TRUE(std::isnan(launch().savedAlertVolume));
    EXPECT_TRUE(log.contains("Getting alert volume got error -50"));
}

TEST_F(LaunchTest, TerminationTellsTheServicesProgramToExitOnce) {
    standard().set("NotNeedRemindForTipAboutPopupMenuvia", true);
    int exitNotices = 0;
    // Counts ExitService notices, each of which must carry an empty object.
    platform::DistributedNotificationCenter::shared().addObserver(
        "ExitService", std::nullopt, [&exitNotices](const auto& notice) {
            EXPECT_TRUE(notice.object.empty());
            ++exitNotices;
        });
    launch();
    drain();
    // Closing the preferences window must neither terminate the application nor send the notice;
    // only terminate sends it, exactly once.
    delegate().prefswindow->performClose();
    drain();
    EXPECT_FALSE(application().isTerminated()) << "closing the window leaves it running";
    EXPECT_EQ(exitNotices, 0);
    application().terminate();
    drain();
    EXPECT_EQ(exitNotices, 1);
}

TEST_F(LaunchTest, ReopeningBringsThePreferencesBack) {
    standard().set("NotNeedRemindForTipAboutPopupMenuvia", true);
    launch();
    drain();
    delegate().prefswindow->close();
    // reopen must report that it was handled and make the closed preferences window visible and
    // key again.
    EXPECT_TRUE(application().reopen());
    EXPECT_TRUE(preferencesShown());
    EXPECT_TRUE(delegate().prefswindow->isKeyWindow());
}

TEST_F(LaunchTest, DarkModeFollowsTheInterfaceStyle) {
    launch();
    // Each call re-reads the interface style through darkModeChanged. Without the global Dark
    // setting the background is white; with it the background is that fixed dark colour.
    const auto background = [this] {
        delegate().darkModeChanged();
        return delegate().prefswindow->contentView().backgroundColor().value();
    };
    EXPECT_EQ(background(), platform::ui::Color::white());
    platform::Defaults::suite(".GlobalPreferences").set("AppleInterfaceStyle", "Dark");
    EXPECT_EQ(background(), platform::ui::Color::rgb(0.11, 0.12, 0.13, 1.0));
}

// One answer to the tip: the button pressed, whether the box was ticked, and the expected outcomes
// for the page and the suppression key.
struct TipAnswer {
    const char* button;
    bool ticked;
    bool opensPage;
    bool suppressed;
};

class TipSheetTest : public LaunchTest, public ::testing::WithParamInterface<TipAnswer> {};

TEST_P(TipSheetTest, OpensThePageWithOKAndIsSuppressedOnlyByOKWithTheBoxTicked) {
    const auto& answer = GetParam();
    expectTip().tickSuppression(answer.ticked).press(answer.button);
    launch();
    drain();
    EXPECT_TRUE(agentSatisfied(*agent_));
    EXPECT_EQ(wasOpened(kTipPage), answer.opensPage);
    EXPECT_EQ(standard().boolean("NotNeedRemindForTipAboutPopupMenuvia"), answer.suppressed);
}

// Across the four combinations, OK opens the page whether or not the box is ticked, and only OK
// with the box ticked suppresses the tip. Test names join the button and the box state, for
// example OKTicked.
INSTANTIATE_TEST_SUITE_P(Answers, TipSheetTest,
                         ::testing::Values(TipAnswer{"OK", true, true, true},
                                           TipAnswer{"OK", false, true, false},
                                           TipAnswer{"Cancel", true, false, false},
                                           TipAnswer{"Cancel", false, false, false}),
                         [](const auto& tested) {
                             return std::string(tested.param.button) +
                                    (tested.param.ticked ? "Ticked" : "Unticked");
                         });

// Whether the program is trusted for accessibility and the stored setting, with the setting
// expected after launch and whether the event tap must be running.
struct AccessibilityCase {
    bool trusted;
    bool enabled;
    bool enabledAfter;
    bool tapStarted;
};

class AccessibilityTest : public LaunchTest,
                          public ::testing::WithParamInterface<AccessibilityCase> {};

// Without trust, an enabled pop-up menu setting is switched off and no tap starts. With trust, the
// tap runs only if the setting is on. No case may raise the system's trust prompt.
TEST_P(AccessibilityTest, WithoutTrustThePopUpMenuIsSwitchedOffElseItsTapStarts) {
    const auto& state = GetParam();
    platform::desktop::setAccessibilityTrusted(platform::desktop::currentProgramIdentity(),
                                               state.trusted);
    standard().set("enableMenuviaContextMenu", state.enabled);
    auto& launched = launch();
    EXPECT_EQ(standard().boolean("enableMenuviaContextMenu"), state.enabledAfter);
    EXPECT_EQ(launched.popUpTrigger().tapEnabled(), state.tapStarted);
    EXPECT_EQ(platform::desktop::accessibilityPromptCount(), 0) << "the system never prompts";
}

INSTANTIATE_TEST_SUITE_P(States, AccessibilityTest,
                         ::testing::Values(AccessibilityCase{false, true, false, false},
                                           AccessibilityCase{true, true, true, true},
                                           AccessibilityCase{true, false, false, false}),
                         [](const auto& tested) {
                             return std::string(tested.param.trusted ? "Trusted" : "Untrusted") +
                                    (tested.param.enabled ? "Enabled" : "Disabled");
                         });

class RootSwitchTest : public LaunchTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RootSwitchTest, LaunchingSetsUpTheWindowTheRootSwitchAndTheUpdater) {
    const bool rootGranted = GetParam();
    if (rootGranted) {
        // A stored grant for the root folder must switch the authorize-root button on at launch.
        storeGrant("/");
    }
    // Launch must clear the skipped version and the last check time, and turn automatic checks
    // back on even though false is stored.
    standard().set(Updater::kSkippedVersionKey, "9.9");
    standard().set(Updater::kLastCheckTimeKey, platform::Date{1});
    standard().set(Updater::kAutomaticChecksKey, false);
    auto& launched = launch();
    EXPECT_EQ(launched.authorizeRootButton->isOn(), rootGranted);
    EXPECT_FALSE(standard().contains(Updater::kSkippedVersionKey));
    EXPECT_FALSE(standard().contains(Updater::kLastCheckTimeKey));
    EXPECT_TRUE(standard().boolean(Updater::kAutomaticChecksKey));
    EXPECT_FALSE(launched.buttonOfCheckUpdater->isHidden());
    EXPECT_TRUE(launched.buttonOfRateOnAppStore->isHidden());
    EXPECT_TRUE(launched.prefswindow->isMovableByWindowBackground());
    const auto& background = launched.prefswindow->contentView().backgroundColor();
    ASSERT_TRUE(background.has_value());
    EXPECT_EQ(background->name, "textBackgroundColor");
}

// Bool runs the suite once without and once with the root grant.
INSTANTIATE_TEST_SUITE_P(RootGranted, RootSwitchTest, ::testing::Bool());

}  // namespace
}  // namespace menuvia
