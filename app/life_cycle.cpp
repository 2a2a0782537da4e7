// The application's life: what happens as launching finishes, the block that runs when the run
// loop first turns, the status item, the preferences window with its tip sheet, the first start
// of the services program, the relaunch when the machine goes to sleep and the message that ends
// the services program when the application terminates.

#include "app/access/grant_keeper_persist.h"
#include "app/app_delegate.h"
#include "app/constants.h"
#include "app/input/alert_volume.h"
#include "app/updater.h"
#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/folders.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/notify.h"
#include "platform/path.h"
#include "platform/program.h"
#include "platform/runloop.h"
#include "platform/system.h"
#include "platform/task.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/status_item.h"
#include "platform/ui/window.h"
#include "platform/workspace.h"

namespace menuvia {
namespace {

constexpr const char* kQuitNotification = "TellMenuviaToQuit";
constexpr const char* kExitServiceNotification = "ExitService";
constexpr const char* kServiceInstalledKey = "MenuviaServiceProInstalled";
constexpr const char* kRestartBySleepKey = "restartBySleepNotification";
constexpr const char* kHiddenStatusIconKey = "hiddenIconInStatusBar";
constexpr const char* kNoPopupMenuTipKey = "NotNeedRemindForTipAboutPopupMenuvia";
constexpr const char* kContextMenuKey = "enableMenuviaContextMenu";
constexpr const char* kServiceBundleName = "MenuviaService Pro.service";
constexpr const char* kPopupMenuTipPage = "https://www.orvane.cn/menuvia/open-menu-separately";
constexpr const char* kPopupMenuTip =
    "On macOS Sonoma, the system prohibits finder extensions in the directory where iCloud is "
    "enabled, so the function of opening the Menuvia menu separately is added. Please see the "
    "official website for details.";
constexpr platform::Seconds kPreferencesDelay{0.1};
constexpr platform::Seconds kRelaunchDelay{0.1};

void postGroupNotification(const std::string& name) {
    platform::DistributedNotificationCenter::shared().post(name, kGroupNotificationObject, {},
                                                           platform::DeliverImmediately);
}

// A new instance starts while this one ends at once, without the termination step: the
// services program is not told to exit.
[[noreturn]] void relaunchApplication() {
    const auto bundlePath = platform::Bundle::main().bundlePath().string();
    const auto opener = platform::Task::launch("/usr/bin/open", {"-n", bundlePath});
    if (!opener || !opener->launched()) {
        platform::log::error("cannot start a new instance of {}", bundlePath);
    }
    platform::exitImmediately(0);
}

// The Library folder of the sandbox container is $HOME/Library/Containers/<id>/Data/Library;
// without its last four components it is the user's own Library, without five the home.
std::string containerLibraryWithout(int components) {
    std::string path =
        platform::folders::containerLibrary(platform::Bundle::main().bundleIdentifier());
    for (int i = 0; i < components; ++i) {
        path = platform::path::deletingLastComponent(path);
    }
    return path;
}

// Runs on a global queue, sent there at the first start only (the caller checks); later the
// settings window's switch starts the services program.
void launchServicesOnFirstStart() {
    auto& standard = platform::Defaults::standard();
    const auto service = platform::Bundle::main().builtInPlugInsPath() / kServiceBundleName;
    if (!platform::Workspace::shared().launchApplication(service.string())) {
        platform::log::warning("cannot launch the services program {}", service.string());
    }
    standard.set(kServiceInstalledKey, true);
    standard.synchronize();
}

}  // namespace

void AppDelegate::applicationWillFinishLaunching() {
    postGroupNotification(kQuitNotification);
    if (buttonOfRateOnAppStore) {
        buttonOfRateOnAppStore->setHidden(true);
    }
    if (prefswindow) {
        prefswindow->setMovableByWindowBackground(true);
        prefswindow->contentView().setWantsLayer(true);
        prefswindow->contentView().setBackgroundColor(
            platform::ui::Color::named("textBackgroundColor"));
    }
    platform::RunLoop::main().post([this] { handleLaunchAction(); });
    if (authorizeRootButton) {
        const bool rootGranted = standardDefaults.dictionary(kCachedBookmarksKey).contains("/");
        authorizeRootButton->setState(rootGranted ? platform::ui::ControlState::On
                                                  : platform::ui::ControlState::Off);
    }
    Updater::shared().setAutomaticallyChecksForUpdates(true);
    standardDefaults.remove(Updater::kSkippedVersionKey);
    standardDefaults.remove(Updater::kLastCheckTimeKey);
    standardDefaults.set(Updater::kAutomaticChecksKey, true);
    if (buttonOfCheckUpdater) {
        buttonOfCheckUpdater->setHidden(false);
    }
    updateStatusBarItem();
    // Only a first start has the services program to launch: the others start no worker
    // thread for it on their way to being ready.
    if (!platform::Defaults::standard().boolean(kServiceInstalledKey)) {
        platform::dispatchGlobal(launchServicesOnFirstStart);
    }
    realDesktopPath = containerLibraryWithout(5) + "/Desktop";
    testAccessibility();
}

void AppDelegate::applicationDidFinishLaunching() {
    platform::Workspace::shared().notificationCenter().addObserver(
        platform::kWorkspaceWillSleepNotification, std::nullopt,
        [this](const platform::Notification& notification) {
            receiveSleepNotification(notification);
        });
    observeGroupNotifications();
    realLibraryPath = containerLibraryWithout(4);
    auto& center = platform::DistributedNotificationCenter::shared();
    for (const char* name :
         {platform::kSystemBeepNotification, platform::kAlertVolumeChangedNotification}) {
        center.addObserver(name, std::nullopt, [this](const platform::Notification& notification) {
            distribute_notif(notification);
        });
    }
    savedAlertVolume = alertVolume();
}

void AppDelegate::observeGroupNotifications() {
    // Registered once the main queue turns: this launch's own quit notice, already queued for
    // local delivery, passes before the observer exists, so only another instance's notice
    // ends this one.
    platform::RunLoop::main().post([this] {
        platform::DistributedNotificationCenter::shared().addObserver(
            std::nullopt, kGroupNotificationObject,
            [this](const platform::Notification& notification) { tellMenuviaToDo(notification); });
        platform::log::info("listening for requests from the Finder extension");
    });
}

void AppDelegate::handleLaunchAction() {
    if (takeLaunchAction()) {
        return;
    }
    if (standardDefaults.boolean(kRestartBySleepKey)) {
        standardDefaults.remove(kRestartBySleepKey);
        platform::log::info("relaunched after sleep");
        return;
    }
    openPreferences();
}

void AppDelegate::testAccessibility() {
    if (!platform::isProcessTrusted(false)) {
        // Nothing is drawn here, so the switch going off is said where a person reads it.
        platform::log::info(
            "pop-up menu off: not trusted for Accessibility (grant trust, then turn on \"Open "
            "the Menuvia menu separately\" in the settings window)");
        standardDefaults.set(kContextMenuKey, false);
        standardDefaults.synchronize();
    } else if (standardDefaults.boolean(kContextMenuKey)) {
        startCGEvent();
    }
}

void AppDelegate::updateStatusBarItem() {
    if (standardDefaults.boolean(kHiddenStatusIconKey)) {
        if (statusItem) {
            statusItem->setVisible(false);
        }
        return;
    }
    if (!statusItem) {
        statusItem =
            platform::ui::StatusBar::system().statusItem(platform::ui::kVariableStatusItemLength);
        if (platform::Bundle::main().pathForImageResource("menuIcon")) {
            platform::ui::Image icon;
            icon.name = "menuIcon";
            icon.isTemplate = true;
            statusItem->setImage(std::move(icon));
        }
        statusItem->setMenu(menu);
    }
    statusItem->setVisible(true);
}

void AppDelegate::openPreferences() {
    platform::RunLoop::main().postAfter(kPreferencesDelay, [this] { showPopupMenuTip(); });
}

void AppDelegate::showPopupMenuTip() {
    if (prefswindow) {
        prefswindow->makeKeyAndOrderFront();
    }
    platform::ui::Application::shared().activate(true);
    platform::log::info("preferences window shown");
    if (standardDefaults.boolean(kNoPopupMenuTipKey) || !prefswindow) {
        return;
    }
    auto tip = std::make_shared<platform::ui::Alert>();
    tip->setMessageText(platform::localizedString(kPopupMenuTip));
    tip->setShowsSuppressionButton(true);
    tip->suppressionButton().setTitle(platform::localizedString("Don't remind me next time"));
    tip->addButton(platform::localizedString("OK"));
    tip->addButton(platform::localizedString("Cancel"));
    // The sheet keeps itself alive while it shows; the completion runs before it goes.
    platform::ui::Alert* shown = tip.get();
    tip->beginSheetModalForWindow(*prefswindow, [this, shown](platform::ui::ModalResponse answer) {
        if (answer != platform::ui::kAlertFirstButtonReturn) {
            return;
        }
        platform::Workspace::shared().openURL(kPopupMenuTipPage);
        if (shown->suppressionButton().isOn()) {
            standardDefaults.set(kNoPopupMenuTipKey, true);
            standardDefaults.synchronize();
        }
    });
}

void AppDelegate::receiveSleepNotification(const platform::Notification& notification) {
    (void)notification;
    standardDefaults.set(kRestartBySleepKey, true);
    standardDefaults.synchronize();
    platform::RunLoop::main().postAfter(kRelaunchDelay, [] { relaunchApplication(); });
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
    (void)hasVisibleWindows;
    if (prefswindow) {
        prefswindow->makeKeyAndOrderFront();
    }
    return true;
}

bool AppDelegate::applicationShouldTerminateAfterLastWindowClosed() {
    return false;
}

void AppDelegate::applicationWillTerminate() {
    platform::DistributedNotificationCenter::shared().post(
        kExitServiceNotification, {}, {},
        platform::DeliverImmediately | platform::PostToAllSessions);
}

void AppDelegate::darkModeChanged() {
    // The standard store answers from the global domain for keys it does not hold itself.
    const bool dark = platform::system::isOperatingSystemAtLeast({10, 15, 0}) &&
                      platform::Defaults::standard().contains("AppleInterfaceStyle");
    const auto colour =
        dark ? platform::ui::Color::rgb(0.11, 0.12, 0.13, 1.0) : platform::ui::Color::white();
    if (prefswindow) {
        prefswindow->contentView().setWantsLayer(true);
        prefswindow->contentView().setBackgroundColor(colour);
    }
}

void AppDelegate::checkForUpdate(platform::ui::UiObject* sender) {
    Updater::shared().checkForUpdates(sender);
}

}  // namespace menuvia
