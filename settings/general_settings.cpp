// The window's tabs, the two switches of the general settings that do more than store their
// value (the Services switch and the pop-up-menu switch), and the buttons that open pages.

#include <array>
#include <chrono>

#include "app/app_delegate.h"
#include "app/input/accessibility_alert.h"
#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/ui/button.h"
#include "platform/ui/color.h"
#include "platform/ui/tab_view.h"
#include "platform/ui/table_view.h"
#include "platform/workspace.h"
#include "rules/app_group.h"
#include "settings/settings_view_controller.h"

namespace menuvia {
namespace {

// Forced off while accessibility permission is missing, and set back on by
// checkAccessibilityFeatures once it is granted.
constexpr const char* kContextMenuKey = "enableMenuviaContextMenu";
constexpr const char* kTextServiceKey = "enableTextService";
// Looked up inside this application's built-in plug-ins folder.
constexpr const char* kServiceBundleName = "MenuviaService.service";
// Compared with the installation's age in seconds by MoreApps to pick which page opens.
constexpr std::int64_t kYoungInstallation = 172801;
constexpr const char* kDeveloperStorePage = "macappstore://apps.apple.com/developer/orvane";
constexpr const char* kMakerAppsPage = "https://www.orvane.cn/apps?statId=51";
// How often the permission check repeats while waiting for accessibility trust.
constexpr platform::Seconds kTrustPollInterval{1.0};

// Wall-clock seconds since the Unix epoch; MoreApps subtracts installTime from this, so the age
// comes out in seconds only if installTime uses the same scale.
std::int64_t secondsSince1970() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Pairs of action selector name and the page it opens, built once on first call as a
// function-local static, so the returned reference stays valid for the program's life.
const std::vector<SettingsViewController::Link>& SettingsViewController::links() {
    static const std::vector<Link> pages{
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
    return pages;
}

const std::array<SettingsViewController::Tab, SettingsViewController::kTabCount>&
SettingsViewController::tabs() {
    using C = SettingsViewController;
    // The order here is the tab order: index i selects tab view item i and colours button i. Each
    // entry holds member pointers to its button and, where the tab shows a table, to the table to
    // reload on selection; nullptr means no reload.
    static const std::array<Tab, kTabCount> all{{
        {"Create New File", "createNewFilePressed:", &C::createNewFileButton, nullptr},
        {"Copy To", "copyFilesToPressed:", &C::copyFilesToButton, &C::copyFilesToTableView},
        {"Common Path", "commonPathPressed:", &C::commonPathToButton, &C::commonPathTableView},
        {"Custom Icon", "customIconFolder:", &C::customIconButton, &C::customIconTableView},
        {"Others", "otherOptionPressed:", &C::otherOptionButton, nullptr},
        {"General", "generalSettingsPressed:", &C::generalSettingButton, nullptr},
        {"Help", "learnPressed:", &C::learnButton, nullptr},
        {"More Apps", "moreAppPressed:", &C::moreAppButton, nullptr},
        {"Contact Us", "contactUsPressed:", &C::contacuUsButton, nullptr},
    }};
    return all;
}

void SettingsViewController::checkForUpdate(platform::ui::UiObject& sender) {
    (void)sender;
}

// Expects index below kTabCount: all[index] is read without a range check.
void SettingsViewController::selectTab(std::size_t index) {
    if (tabView) {
        tabView->selectTabViewItemAt(static_cast<int>(index));
    }
    const auto& all = tabs();
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Reads the button through the member pointer; a tab whose button is not loaded is
        // skipped.
        const auto& button = this->*all[i].button;
        if (!button) {
            continue;
        }
        // The layer must exist for the background colour to show; the selected tab gets
        // translucent system gray and every other one clear, so only the selected button stays
        // highlighted.
        button->setWantsLayer(true);
        button->setBackgroundColor(i == index ? platform::ui::Color::named("systemGrayColor", 0.4)
                                              : platform::ui::Color::clear());
    }
    // Only tabs that name a table reload it, and only when that table exists.
    if (all[index].reloaded != nullptr) {
        if (const auto& table = this->*all[index].reloaded) {
            table->reloadData();
        }
    }
}

void SettingsViewController::MoreApps(platform::ui::UiObject& sender) {
    (void)sender;
    const std::int64_t installTime = groupStore().integer("installTime");
    // Example: installed 1000 seconds ago gives age 1000, under kYoungInstallation, so the
    // developer store page opens; an age of 172801 or more opens the maker's apps page.
    const std::int64_t age = secondsSince1970() - installTime;
    platform::Workspace::shared().openURL(age < kYoungInstallation ? kDeveloperStorePage
                                                                   : kMakerAppsPage);
}

void SettingsViewController::textServiceCheckButtonClick(platform::ui::UiObject& sender) {
    (void)sender;
    // The launch is dispatched away from this call, and it reads the stored switch value rather
    // than the sender's state; turning the switch off launches nothing and stops nothing here.
    platform::dispatchGlobal([] {
        if (!platform::Defaults::standard().boolean(kTextServiceKey)) {
            return;
        }
        // The path is this application's plug-ins folder, which is where hostApplicationIdentifier
        // in the services program expects to find itself.
        const auto service = platform::Bundle::main().builtInPlugInsPath() / kServiceBundleName;
        if (!platform::Workspace::shared().launchApplication(service.string())) {
            platform::log::warning("cannot launch the services program {}", service.string());
        }
    });
}

void SettingsViewController::popupMenuviaMenuIndependentlyClick(platform::ui::UiObject& sender) {
    // A sender that is not a button is treated as the switch turned off.
    const auto* button = dynamic_cast<const platform::ui::Button*>(&sender);
    if (button == nullptr || !button->isOn()) {
        // Turned off: a wait for the permission ends too, so a permission granted later does
        // not turn the menu on against the person's choice.
        if (timer_) {
            platform::RunLoop::main().cancelTimer(*timer_);
            timer_.reset();
        }
        AppDelegate::appDelegate().stopCGEvent();
        return;
    }
    // With the permission already granted, event handling starts at once and no poll is needed.
    if (platform::isProcessTrusted(false)) {
        AppDelegate::appDelegate().startCGEvent();
        return;
    }
    // Without permission the stored switch is turned back off and written out at once, the alert
    // explains why, and a poll waits for the grant; the timer_ check keeps repeated clicks from
    // scheduling a second poll.
    auto& standard = appDelegate_.standardDefaults;
    standard.set(kContextMenuKey, false);
    standard.synchronize();
    showAccessibilityAlert(kPopupMenuNeedsAccessibilityMessage);
    if (!timer_) {
        timer_ = platform::RunLoop::main().scheduleTimer(kTrustPollInterval, true,
                                                         [this] { checkAccessibilityFeatures(); });
    }
}

// Called by the poll each interval; until trust arrives it changes nothing. On trust it stores the
// switch as on, stops the poll and starts event handling, undoing what the click without
// permission had set.
void SettingsViewController::checkAccessibilityFeatures() {
    if (!platform::isProcessTrusted(false)) {
        return;
    }
    auto& standard = appDelegate_.standardDefaults;
    standard.set(kContextMenuKey, true);
    standard.synchronize();
    if (timer_) {
        platform::RunLoop::main().cancelTimer(*timer_);
        timer_.reset();
    }
    AppDelegate::appDelegate().startCGEvent();
}

}  // namespace menuvia
