// The window's tabs, the pop-up-menu switch with its wait for the Accessibility permission, the
// Services switch turned off, the page links and the age rule of "More apps".

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/input/accessibility_alert.h"
#include "menu/pop_up_trigger.h"
#include "platform/defaults.h"
#include "platform/desktop.h"
#include "platform/runloop.h"
#include "platform/ui/button.h"
#include "platform/ui/color.h"
#include "platform/ui/tab_view.h"
#include "platform/ui/table_view.h"
#include "platform/workspace.h"
#include "rules/app_group.h"
#include "tests/settings/settings_window_fixture.h"

namespace menuvia::testing {
namespace {

namespace ui = platform::ui;

// This identifier picks out copies of the services program among the running applications.
constexpr const char* kServiceBundleIdentifier = "cn.orvane.MenuviaPro.MenuviaService";

// Whether the global queue's workers are done within a bounded wait.
bool globalQueueFallsIdle() {
    // Yields until the global queue reports idle. After 10 seconds it gives up and returns false.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!platform::globalQueueIsIdle()) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

// Only the item strings of what the simulated desktop opened, in order.
std::vector<std::string> openedItems() {
    std::vector<std::string> items;
    for (const auto& opened : platform::desktop::openedItems()) {
        items.push_back(opened.item);
    }
    return items;
}

class GeneralSettings : public SettingsWindowTest {
  protected:
    // Every test opens the settings window first. sender_ is the button passed to each action as
    // its sender.
    void SetUp() override {
        open();
        sender_ = std::make_shared<ui::Button>();
    }
    // Actions go through the controller by selector name, as a control would send them.
    void send(const char* action) { controller().performAction(action, *sender_); }
    // The nine buttons are listed in tab order, so entry i belongs to tab item i.
    std::vector<std::shared_ptr<ui::Button>> tabButtons() {
        auto& c = controller();
        return {c.createNewFileButton, c.copyFilesToButton, c.commonPathToButton,
                c.customIconButton,    c.otherOptionButton, c.generalSettingButton,
                c.learnButton,         c.moreAppButton,     c.contacuUsButton};
    }
    // Sets the Accessibility trust of this program's own identity on the simulated desktop.
    static void setTrusted(bool trusted) {
        platform::desktop::setAccessibilityTrusted(platform::desktop::currentProgramIdentity(),
                                                   trusted);
    }
    // The person clicks the pop-up switch of the general tab.
    void clickPopUpSwitch() {
        // Tab item 5 is the general tab. The switch is found on it by its identifier.
        auto* page = controller().tabView->tabViewItems()[5].view.get();
        auto* box = page->find<ui::Button>(
            [](const ui::Button& b) { return b.identifier() == "enableMenuviaContextMenu"; });
        ASSERT_NE(box, nullptr);
        box->performClick();
    }
    void expectAccessibilityAlert() {
        // Expects one alert with the Accessibility message and presses its button at index 1.
        user().expectAlert().withInformativeText(kPopupMenuNeedsAccessibilityMessage).press(1);
    }
    // Reads the switch's state from the standard defaults.
    static bool menuOn() {
        return platform::Defaults::standard().boolean("enableMenuviaContextMenu");
    }
    std::shared_ptr<ui::Button> sender_;
};

TEST_F(GeneralSettings, EachTabButtonShowsItsTabPressedAndReloadsItsTable) {
    struct Case {
        const char* action;
        int reloaded;  // -1: none
    };
    // Each action comes with the table index it must reload. Only the three rule tabs 1 to 3
    // reload a table, each its own and once.
    const Case cases[] = {
        {"createNewFilePressed:", -1}, {"copyFilesToPressed:", 1},  {"commonPathPressed:", 2},
        {"customIconFolder:", 3},      {"otherOptionPressed:", -1}, {"generalSettingsPressed:", -1},
        {"learnPressed:", -1},         {"moreAppPressed:", -1},     {"contactUsPressed:", -1}};
    const RuleKind kinds[] = {RuleKind::CreateNewFile, RuleKind::CopyFilesTo, RuleKind::CommonPath,
                              RuleKind::CustomIcon, RuleKind::Others};
    // For each action, the tab of the same index is selected and only its button gets the grey
    // background at 0.4. The other buttons are clear, and reload counts rise by 1 only for its
    // table.
    for (int index = 0; index < 9; ++index) {
        const Case& c = cases[index];
        std::vector<int> before;
        for (const auto kind : kinds) {
            before.push_back(table(kind).reloadCount());
        }
        send(c.action);
        EXPECT_EQ(controller().tabView->indexOfSelectedTabViewItem(), index) << c.action;
        const auto buttons = tabButtons();
        for (int b = 0; b < 9; ++b) {
            const auto expected =
                b == index ? ui::Color::named("systemGrayColor", 0.4) : ui::Color::clear();
            EXPECT_EQ(buttons[static_cast<std::size_t>(b)]->backgroundColor(), expected)
                << c.action << " button " << b;
        }
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(table(kinds[k]).reloadCount() - before[static_cast<std::size_t>(k)],
                      k == c.reloaded ? 1 : 0)
                << c.action << " table " << k;
        }
    }
}

TEST_F(GeneralSettings, TheTabButtonsOfTheWindowSendTheirActions) {
    controller().commonPathToButton->performClick();
    EXPECT_EQ(controller().tabView->indexOfSelectedTabViewItem(), 2);
}

TEST_F(GeneralSettings, MoreAppsOpensTheStorePageForAYoungInstallationOnly) {
    // The install time is stored as seconds since the epoch.
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const struct {
        std::optional<std::int64_t> age;
        bool store = false;
    } cases[] = {{86400, true}, {172801, false}, {259200, false}, {std::nullopt, false}};
    auto& group = platform::Defaults::suite(kGroupSuite);
    for (const auto& c : cases) {
        if (c.age) {
            group.set("installTime", now - *c.age);
        } else {
            group.remove("installTime");
        }
        send("MoreApps:");
        // Every press opens something; only the kind of page depends on the age.
        ASSERT_FALSE(openedItems().empty());
        // A missing age is printed as -1.
        EXPECT_EQ(openedItems().back().starts_with("macappstore:"), c.store)
            << (c.age ? *c.age : -1) << " " << openedItems().back();
    }
}

TEST_F(GeneralSettings, EveryLinkOpensItsPage) {
    const struct {
        const char* action;
        const char* address;
    } links[] = {
        {"differencesBetweenVersions:", "https://www.orvane.cn/menuvia/versions"},
        {"gotoGlimpsa:", "macappstore://apps.apple.com/app/glimpsa?action=write-review"},
        {"gotoTypesmith:", "macappstore://apps.apple.com/app/typesmith?action=write-review"},
        {"gotoToplinea:", "macappstore://apps.apple.com/app/toplinea?action=write-review"},
        {"gotoOfficialWebsite:", "https://www.orvane.cn"},
        {"TeachingVideo:", "https://www.orvane.cn/menuvia/videos"},
        {"FAQDocument:", "https://www.orvane.cn/menuvia/faq"},
        {"haveAGoodIdea:", "https://www.orvane.cn/support"},
        {"moreIconMaterial:", "https://www.orvane.cn/menuvia/icons"},
        {"technicalSupport:", "https://www.orvane.cn/support"},
        {"aboutOtherPermissions:", "https://www.orvane.cn/menuvia/permissions"},
        {"aboutShowMenuviaMenu:", "https://www.orvane.cn/menuvia/open-menu-separately"},
        {"privacyPolicy:", "https://www.orvane.cn/menuvia/privacy"},
        {"termsOfUse:", "https://www.orvane.cn/menuvia/terms"},
        {"QQExchangeGroup:", "https://www.orvane.cn/menuvia/qq-group"},
        {"helpAboutService:", "https://www.orvane.cn/menuvia/services"},
        {"helpAboutNewTemplateFile:", "https://www.orvane.cn/menuvia/templates"},
        {"helpServicesOfSystemPreferences:",
         "https://www.orvane.cn/menuvia/services#system-settings"},
    };
    // Each action must open exactly one item, and that item must be its address.
    for (const auto& link : links) {
        const std::size_t before = openedItems().size();
        send(link.action);
        ASSERT_EQ(openedItems().size(), before + 1) << link.action;
        EXPECT_EQ(openedItems().back(), link.address) << link.action;
    }
}

// Turned off, the Services switch starts nothing and stops nothing: a services program that runs
// keeps running until the application quits. The switch's work ends when the global queue is
// idle again, so both counts are read after it ran.
TEST_F(GeneralSettings, TheServicesSwitchTurnedOffLeavesTheServicesProgramAsItIs) {
    // Counts running applications that carry the services program's bundle identifier.
    const auto servicesRunning = [] {
        const auto running = platform::Workspace::shared().runningApplications();
        return std::count_if(running.begin(), running.end(), [](const auto& application) {
            return application.bundleIdentifier == kServiceBundleIdentifier;
        });
    };
    // The switch is off in the defaults for both passes.
    platform::Defaults::standard().set("enableTextService", false);
    for (const bool alreadyRunning : {false, true}) {
        // In the second pass, a copy is already running before the click.
        if (alreadyRunning) {
            platform::desktop::addSimulatedApplication(kServiceBundleIdentifier, "MenuviaService");
        }
        send("textServiceCheckButtonClick:");
        // If the queue stays busy for more than 10 seconds, the test fails rather than counting
        // too early.
        ASSERT_TRUE(globalQueueFallsIdle());
        // The count is 0 when nothing ran and 1 when one copy did, so the click started nothing
        // and stopped nothing.
        EXPECT_EQ(servicesRunning(), alreadyRunning ? 1 : 0) << alreadyRunning;
    }
}

TEST_F(GeneralSettings, ThePopUpSwitchStartsAtOnceWhenTrusted) {
    setTrusted(true);
    clickPopUpSwitch();
    EXPECT_TRUE(menuOn());
    // When trusted, no wait timer is made and the group suite and the tap are turned on. The
    // second click turns the switch and the tap off.
    EXPECT_FALSE(controller().timer().has_value());
    EXPECT_TRUE(platform::Defaults::suite(kGroupSuite).boolean("enableMenuviaContextMenu"));
    EXPECT_TRUE(app().popUpTrigger().tapEnabled());
    clickPopUpSwitch();
    EXPECT_FALSE(menuOn());
    EXPECT_FALSE(app().popUpTrigger().tapEnabled());
}

TEST_F(GeneralSettings, UntrustedTwiceAlertsTwiceAndWaitsWithOneTimerUntilTheTrustComes) {
    setTrusted(false);
    expectAccessibilityAlert();
    clickPopUpSwitch();
    EXPECT_FALSE(menuOn());
    // The first click raises the alert, leaves the switch off and starts the timer.
    const auto timer = controller().timer();
    ASSERT_TRUE(timer.has_value());
    expectAccessibilityAlert();
    clickPopUpSwitch();  // the switch turned itself off again, so this turns it on
    // The second click alerts again but keeps the same timer rather than starting another.
    EXPECT_EQ(controller().timer(), timer);
    EXPECT_FALSE(menuOn());
    // While untrusted, 2.5 seconds pass with the menu still off and the timer still waiting.
    advance(2.5);
    EXPECT_FALSE(menuOn());
    EXPECT_TRUE(controller().timer().has_value());
    EXPECT_FALSE(app().popUpTrigger().tapEnabled());

    setTrusted(true);
    // Once trust is granted, one more second lets the timer turn the menu on, write the group
    // suite, enable the tap and end itself.
    advance(1.0);
    EXPECT_TRUE(menuOn());
    EXPECT_TRUE(platform::Defaults::suite(kGroupSuite).boolean("enableMenuviaContextMenu"));
    EXPECT_FALSE(controller().timer().has_value());
    EXPECT_TRUE(app().popUpTrigger().tapEnabled());
}

TEST_F(GeneralSettings, TurnedOffWhileWaitingTheTrustNoLongerTurnsItOn) {
    setTrusted(false);
    expectAccessibilityAlert();
    clickPopUpSwitch();
    ASSERT_TRUE(controller().timer().has_value());
    // The person turns it off (the switch shows off already; a click on and off again).
    sender_->setState(ui::ControlState::Off);
    // Sent with the sender off, the action cancels the waiting timer.
    send("popupMenuviaMenuIndependentlyClick:");
    EXPECT_FALSE(controller().timer().has_value());
    setTrusted(true);
    // Trust granted afterwards turns nothing on, even 3 seconds later.
    advance(3.0);
    EXPECT_FALSE(menuOn());
    EXPECT_FALSE(app().popUpTrigger().tapEnabled());
}

}  // namespace
}  // namespace menuvia::testing
