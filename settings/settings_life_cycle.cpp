// The settings controller's life: the login-item offer when it is made, the work done once the
// window's layout is loaded (template folders, version text, the mirror of the switches, the
// observers, dragging) and the start 0.01 s later.

#include "app/app_delegate.h"
#include "app/entry.h"
#include "app/util/login_item.h"
#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/log.h"
#include "platform/notify.h"
#include "platform/system.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/workspace.h"
#include "rules/app_group.h"
#include "rules/rule_records.h"
#include "settings/settings_view_controller.h"
#include "settings/template_folders.h"

namespace menuvia {
namespace {

constexpr const char* kShownEnableExtensionAlertKey = "ShownEnableExtensionAlert";
constexpr const char* kStringPboardType = "NSStringPboardType";
constexpr platform::Seconds kStartDelay{0.01};
constexpr platform::Seconds kReminderDelay{0.5};

// Records whose "Action" does not begin with "Open in ": the built-in functions.
std::size_t builtInFunctionCount(const platform::Array& records) {
    std::size_t count = 0;
    for (const auto& record : records) {
        if (!OthersRule(record).isOpenIn()) {
            ++count;
        }
    }
    return count;
}

}  // namespace

const std::vector<std::string>& mirroredSwitchKeys() {
    static const std::vector<std::string> keys{
        "soundTipsOfNewFile",
        "enableCopyFilesTo",
        "enableCommonPath",
        "enableMoveFilesTo",
        "enableIconOfCreateNewFile",
        "disableAutoNameOfCreateNewFile",
        "enableAutoOpenAfterCreateNewFile",
        "enableIconOfSendFilesTo",
        "enableIconOfCommonPath",
        "enableIconOfCustomIcon",
        "enableIconOfOthers",
        "deleteDirectlyRequiresConfirmation",
        "enableOpenIniTerm2WithWindow",
        "enableOpenInTerminalWithWindow",
        "enableMenuviaContextMenu",
    };
    return keys;
}

SettingsViewController::~SettingsViewController() {
    auto& standard = platform::Defaults::standard();
    for (const auto token : switchObservers_) {
        standard.stopObserving(token);
    }
    if (reloadObserver_) {
        platform::NotificationCenter::shared().removeObserver(*reloadObserver_);
    }
    for (const auto token : workspaceObservers_) {
        platform::Workspace::shared().notificationCenter().removeObserver(token);
    }
    for (const auto& id : {startTimer_, reminderTimer_, timer_}) {
        if (id) {
            platform::RunLoop::main().cancelTimer(*id);
        }
    }
}

void SettingsViewController::init() {
    const auto bundle = platform::Bundle::main();
    if (!isLoginItem(bundle)) {
        return;
    }
    auto alert = std::make_shared<platform::ui::Alert>();
    alert->setAlertStyle(platform::ui::AlertStyle::Warning);
    alert->setInformativeText(platform::localizedString(
        "Menuvia is not need to auto starts when login,and will be removed from the login item."));
    alert->addButton(platform::localizedString("OK"));
    alert->addButton(platform::localizedString("Cancel"));
    if (alert->runModal() == platform::ui::kAlertFirstButtonReturn) {
        removeFromLoginItems(bundle);
    }
}

// Each of the five stored lists that exists but is not an array is logged and then read as empty.
// A key never stored reads as Null and passes silently.
void SettingsViewController::awakeFromNib() {
    for (const char* key : {kCreateNewFileListKey, kCopyFilesToListKey, kCommonPathListKey,
                            kCustomIconListKey, kOthersListKey}) {
        if (const auto type = appDelegate_.standardDefaults.typeOf(key);
            type != platform::Value::Type::Null && type != platform::Value::Type::Array) {
            platform::log::warning("the stored \"{}\" is no list; it reads as empty", key);
        }
    }
    // The template folders are seeded from the create-new-file list as the standard store holds
    // it, before start publishes anything.
    seedTemplateFolders(appDelegate_.standardDefaults.array(kCreateNewFileListKey));
    // start runs only after awakeFromNib has returned and the main run loop turns again. The
    // callback clears startTimer_ first, so the destructor never cancels a timer that has already
    // fired.
    startTimer_ = platform::RunLoop::main().scheduleTimer(kStartDelay, false, [this] {
        startTimer_.reset();
        start();
    });
    // The outlet is null when the layout has no version field. The text is the localized product
    // title, a colon and the bundle's short version string.
    if (Version) {
        const auto bundle = platform::Bundle::main();
        Version->setStringValue(platform::localizedString("Menuvia Pro") + ": " +
                                bundle.shortVersion());
    }
    mirrorSwitches();
    // Any sender is accepted (no object filter); the token is kept so the destructor can remove
    // it.
    reloadObserver_ = platform::NotificationCenter::shared().addObserver(
        kReloadDataCommonPathTableViewNotification, std::nullopt,
        [this](const platform::Notification&) { reloadDataCommonPathTableView(); });
    // Null outlets are skipped. Each table offers its rows as a move and accepts strings, so drags
    // are answered by the writeRows, validateDrop and acceptDrop overrides.
    for (const auto& table : {createNewFileTableView, copyFilesToTableView, commonPathTableView,
                              customIconTableView, othersTableView}) {
        if (!table) {
            continue;
        }
        table->setDraggingSourceOperationMask(platform::ui::DragOperationLink, false);
        table->setDraggingSourceOperationMask(platform::ui::DragOperationMove, true);
        table->registerForDraggedTypes({kStringPboardType});
    }
}

void SettingsViewController::mirrorSwitches() {
    auto& standard = appDelegate_.standardDefaults;
    for (const auto& key : mirroredSwitchKeys()) {
        // Every token is appended for the destructor. The callback receives the changed key and
        // its new value and forwards them to observeValueForKeyPath.
        switchObservers_.push_back(
            standard.observe(key, [this](std::string_view changed, const platform::Value& value) {
                observeValueForKeyPath(std::string(changed), value);
            }));
    }
    // A switch changed while the application was not running (by another program, or an
    // older version that wrote only one store) would otherwise stay different until its next
    // change; one copy after the observers exist closes that gap.
    auto& group = groupStore();
    for (const auto& key : mirroredSwitchKeys()) {
        const bool on = standard.boolean(key);
        // Only missing or differing keys are written. For example, a standard value of on with the
        // key absent in the group store writes true, and an equal value is left alone. A single
        // synchronize follows the whole pass.
        if (!group.contains(key) || group.boolean(key) != on) {
            group.set(key, on);
        }
    }
    group.synchronize();
}

// Each observed change writes one key and synchronizes at once, unlike the batched pass in
// mirrorSwitches.
void SettingsViewController::observeValueForKeyPath(const std::string& keyPath,
                                                    const platform::Value& newValue) {
    auto& group = groupStore();
    group.set(keyPath, newValue.boolValue());
    group.synchronize();
}

// Runs once, from the start timer set in awakeFromNib.
void SettingsViewController::start() {
    auto& standard = appDelegate_.standardDefaults;
    // The prompt appears on every start while the extension is off, and once when it is on but the
    // flag was never set. When it is enabled and the flag is true, no prompt appears.
    if (!isExtensionEnabled() || !standard.boolean(kShownEnableExtensionAlertKey)) {
        // Posting lets the rest of start finish before the modal alert blocks. The flag is set
        // after the alert closes, whichever way it was closed.
        platform::RunLoop::main().post([this] {
            promptToEnableExtension();
            appDelegate_.standardDefaults.set(kShownEnableExtensionAlertKey, true);
        });
    }
    // Four of the five lists are published here, in this order; the common-path list is not.
    setCopyFilesToSettings();
    setCustomIconToSettings();
    setOthersToSettings();
    setCreateNewFileToSettings();
    for (const auto& button :
         {removeCreateNewFileViewButton, removeCustomIconViewButton, removeCopyFilesToViewButton,
          removeCommonPathViewButton, removeOthersViewButton}) {
        if (button) {
            button->setEnabled(false);
        }
    }
    // This check also chooses the first tab to show.
    functionLibraryCheck();
    auto& workspaceCenter = platform::Workspace::shared().notificationCenter();
    for (const char* name : {platform::kWorkspaceDidActivateApplicationNotification,
                             platform::kWorkspaceDidDeactivateApplicationNotification}) {
        // Nothing is done on a change of the active application.
        workspaceObservers_.push_back(
            workspaceCenter.addObserver(name, std::nullopt, [](const platform::Notification&) {}));
    }
}

// Compares the number of built-in function records in the factory others list with the working
// one. When they are equal, the create-new-file tab is shown. Otherwise the others tab is shown
// and a reminder follows. For example, 12 factory and 10 working records give the others tab plus
// the reminder. A missing factory array counts as 0.
void SettingsViewController::functionLibraryCheck() {
    const auto* factory = defaultPreferences()[kOthersListKey].array();
    const std::size_t factoryCount = factory != nullptr ? builtInFunctionCount(*factory) : 0;
    const std::size_t workingCount = builtInFunctionCount(*appDelegate_.othersList);
    // A blank button serves as the sender. The tab actions named here were added from tabs() by
    // registerActions.
    platform::ui::Button sender;
    if (factoryCount == workingCount) {
        performAction("createNewFilePressed:", sender);
        return;
    }
    performAction("otherOptionPressed:", sender);
    // The reminder appears 0.5 s after the tab switch. Its id is cleared inside the callback so
    // the destructor skips it once it has fired.
    reminderTimer_ = platform::RunLoop::main().scheduleTimer(kReminderDelay, false, [this] {
        reminderTimer_.reset();
        auto alert = std::make_shared<platform::ui::Alert>();
        alert->setMessageText(platform::localizedString("Warm reminder"));
        alert->setInformativeText(
            platform::localizedString("The functions in the function library have been "
                                      "optimized, and you need to press the reset button to use "
                                      "them normally."));
        alert->addButton(platform::localizedString("OK"));
        alert->addButton(platform::localizedString("Cancel"));
        // OK leads to resetOthersRule, which asks again through isOkOfReset before anything is
        // replaced.
        if (alert->runModal() == platform::ui::kAlertFirstButtonReturn) {
            platform::ui::Button resetButton;
            resetOthersRule(resetButton);
        }
    });
}

bool SettingsViewController::isExtensionEnabled() {
    // Before 10.14 the extension counts as enabled, so there the prompt depends only on the shown
    // flag.
    if (!platform::system::isOperatingSystemAtLeast({10, 14, 0})) {
        return true;
    }
    return platform::system::isFinderExtensionEnabled();
}

void SettingsViewController::promptToEnableExtension() {
    auto alert = std::make_shared<platform::ui::Alert>();
    alert->setMessageText(platform::localizedString("Warm reminder"));
    alert->setInformativeText(
        platform::localizedString("The Menuvia Finder extension must be checked in System "
                                  "Preferences"));
    alert->addButton(platform::localizedString("Open System Preferences"));
    // The alert has a single button; any other return, such as closing it, does nothing.
    if (alert->runModal() == platform::ui::kAlertFirstButtonReturn) {
        openSystemPreferences();
    }
}

void SettingsViewController::openSystemPreferences() {
    // From 10.14 the Finder extension management view is opened; earlier systems get System
    // Preferences by URL.
    if (platform::system::isOperatingSystemAtLeast({10, 14, 0})) {
        platform::system::showFinderExtensionManagementInterface();
    } else {
        platform::Workspace::shared().openURL("x-apple.systempreferences://");
    }
}

}  // namespace menuvia
