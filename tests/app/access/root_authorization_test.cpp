// Granting "/" from the preferences switch and from an access panel's "Authority Root" button,
// which runs the command that raised the panel again; revoking every grant.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/access/grant_keeper_persist.h"
#include "app/constants.h"
#include "platform/defaults.h"
#include "platform/notify.h"
#include "platform/runloop.h"
#include "platform/ui/button.h"
#include "rules/app_group.h"
#include "tests/app/support/app_fixture.h"
#include "tests/app/support/finder_windows.h"

namespace menuvia {
namespace {

using testing::agentSatisfied;
using testing::closeFinderWindows;
using testing::finderFolders;
using testing::finderShows;

// A request shaped like one from the extension, with "Action" and "Path" keys, so executeAction
// runs the same command an extension request would.
platform::Value openCommonPath(const std::string& path) {
    return platform::Dictionary{{"Action", "openCommonPath"}, {"Path", path}};
}

class RootAuthorizationTest : public testing::AppTest {
  protected:
    void SetUp() override {
        first_ = makeFolder("First");
        second_ = makeFolder("Second");
        makeDelegate();
    }
    bool switchIsOn() const {
        // The switch state is read from the delegate's authorizeRootButton; delegate() is
        // non-const, hence the cast.
        return const_cast<RootAuthorizationTest*>(this)->delegate().authorizeRootButton->isOn();
    }
    // The access panel for a command: its "Authority Root" button, then the panel for "/".
    void answerWithAuthorityRoot(bool grantRoot) {
        // The first panel is answered with its accessory button instead of a choice or a cancel.
        agent_->expectOpenPanel().clickAccessoryButton("Authority Root");
        // Only "/" can be chosen in the panel that follows.
        auto& root = agent_->expectOpenPanel();
        if (grantRoot) {
            // Refusing home first shows the second panel accepts only "/".
            root.chooseRefused({home()}).choose("/");
        } else {
            root.cancel();
        }
    }

    std::string first_;
    std::string second_;
};

TEST_F(RootAuthorizationTest, AuthorityRootRunsTheCommandThatRaisedThePanelOnceMore) {
    enterApplicationSandbox();
    answerWithAuthorityRoot(true);
    // The clock reading at the click marks the start of the 0.1 s delay before the panel for "/".
    const double clicked = platform::clock().now().count();
    delegate().executeAction(openCommonPath(first_));
    EXPECT_FALSE(finderShows(first_)) << "the command ends as cancelled first";
    // Moving to 0.09 s stays just short of the delay, so the panel for "/" must not be up yet.
    platform::clock().advanceTo(platform::Seconds(clicked + 0.09));
    // Runs the main loop with no wait until it has nothing left to handle.
    while (platform::RunLoop::main().runOnce(platform::Seconds(0))) {
    }
    EXPECT_EQ(agent_->shown().size(), 1u) << "the panel for \"/\" comes 0.1 s after the click";
    // drain lets the delay run out, so the panel for "/" comes and the rerun happens.
    drain();
    EXPECT_TRUE(agentSatisfied(*agent_));
    EXPECT_TRUE(finderShows(first_));
    EXPECT_EQ(testing::storedGrantPaths(), std::vector<std::string>{"/"});
    EXPECT_TRUE(switchIsOn());
    EXPECT_FALSE(delegate().pendingAction().has_value()) << "run once, then forgotten";

    // Another root authorization (no panel now that "/" is granted) has nothing to run again.
    closeFinderWindows();
    // With "/" already granted no panel comes, and with the pending action forgotten nothing
    // opens.
    delegate().authorizeRootButtonClickFromOpenPanel();
    EXPECT_TRUE(agentSatisfied(*agent_));
    EXPECT_TRUE(finderFolders().empty());
}

TEST_F(RootAuthorizationTest, TheRerunIsTheRaisingCommandNotTheLastExtensionRequest) {
    storeGrant(first_);
    enterApplicationSandbox();
    auto& group = platform::Defaults::suite(kGroupSuite);
    // The extension request is stored in the group suite and announced by notification, just as
    // the extension sends it; first_ is granted, so it runs without a panel.
    group.set("DicOfActionFromExtension", openCommonPath(first_));
    delegate().tellMenuviaToDo(
        platform::Notification{"tellMenuviaProToDoFromExtension", kGroupNotificationObject, {}});
    ASSERT_TRUE(finderShows(first_));
    closeFinderWindows();

    answerWithAuthorityRoot(true);
    // The panel is raised by the command for second_, so only second_ may run again.
    delegate().executeAction(openCommonPath(second_));
    drain();
    EXPECT_TRUE(agentSatisfied(*agent_));
    EXPECT_EQ(finderFolders(), std::vector<std::string>{second_})
        << "the earlier extension request is not run again";
}

TEST_F(RootAuthorizationTest, RefusingTheRootPanelRunsNothingAndTurnsTheSwitchOff) {
    enterApplicationSandbox();
    // The switch starts on, so turning it off is proved to come from the refused panel.
    delegate().authorizeRootButton->setState(platform::ui::ControlState::On);
    answerWithAuthorityRoot(false);
    delegate().executeAction(openCommonPath(first_));
    drain();
    EXPECT_TRUE(agentSatisfied(*agent_));
    EXPECT_TRUE(finderFolders().empty());
    EXPECT_FALSE(switchIsOn());
    EXPECT_TRUE(testing::storedGrantPaths().empty());
    EXPECT_FALSE(delegate().pendingAction().has_value());
}

TEST_F(RootAuthorizationTest, ThePreferencesSwitchGrantsTheRootOrRevokesEveryGrant) {
    storeGrant(first_);
    enterApplicationSandbox();
    // Choosing "/" replaces the stored grant of first_, since a grant replaces everything below
    // its path.
    agent_->expectOpenPanel().choose("/");
    delegate().authorizeRootButtonClick();
    EXPECT_TRUE(switchIsOn());
    EXPECT_EQ(testing::storedGrantPaths(), std::vector<std::string>{"/"});

    // A click while the switch is on revokes: the whole bookmark key goes, not just "/".
    delegate().authorizeRootButtonClick();
    EXPECT_FALSE(platform::Defaults::standard().contains(kCachedBookmarksKey));

    // With nothing granted, the next click asks again; cancelling it leaves the switch off.
    agent_->expectOpenPanel().cancel();
    delegate().authorizeRootButtonClick();
    EXPECT_FALSE(switchIsOn());
    EXPECT_TRUE(agentSatisfied(*agent_));
}

}  // namespace
}  // namespace menuvia
