#pragma once

// The application delegate: owner of the process-wide state of MenuviaPro and the class on which
// every file command, the action dispatch and the pop-up trigger are defined. Each group of
// operations lives in its own source file next to this one.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/working_list.h"
#include "platform/ui/application.h"
#include "platform/value.h"

namespace platform {
class Defaults;
class SoundPlayer;
struct Notification;
namespace ui {
class Button;
class Menu;
class SavePanel;
class StatusItem;
class UiObject;
class Window;
}  // namespace ui
}  // namespace platform

namespace menuvia {

class GrantKeeper;
class PopUpTrigger;

// A command request: "Action" names the command, the other keys carry its arguments.
using ActionDictionary = platform::Value;

class AppDelegate : public platform::ui::ApplicationDelegate {
  public:
    AppDelegate();
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The one delegate of the running application.
    static AppDelegate& appDelegate();
    static void setAppDelegate(AppDelegate* delegate);

    // Process-wide state, made once by the constructor.
    platform::Defaults& groupDefaults;
    platform::Defaults& standardDefaults;
    std::shared_ptr<GrantKeeper> sharedGrantKeeper;
    // The working lists, read from the standard store when first used.
    WorkingList copyFilesToList{standardDefaults, RuleKind::CopyFilesTo};
    WorkingList commonPathList{standardDefaults, RuleKind::CommonPath};
    WorkingList createNewFileList{standardDefaults, RuleKind::CreateNewFile};
    WorkingList customIconList{standardDefaults, RuleKind::CustomIcon};
    WorkingList othersList{standardDefaults, RuleKind::Others};

    void playSuccessSound() const;
    void playFailureSound() const;
    void playDeleteSound() const;

    // Action intake and dispatch.
    void executeAction(const ActionDictionary& action);
    void tellMenuviaToDo(const platform::Notification& notification);
    bool applicationOpenFile(const std::string& path) override;
    // The two commands the dispatcher carries out itself.
    void openCommonPath(const ActionDictionary& action);
    // The "Open in" step of the actions whose "Action" begins with "openIn" or "openFileIn".
    void openInStep(const ActionDictionary& action);
    // The launch-time intake; true when the app-group store held a request.
    bool takeLaunchAction();
    // The command to run again once "/" is granted from an access panel's "Authority Root".
    const std::optional<ActionDictionary>& pendingAction() const { return pendingAction_; }
    // The command executeAction is running now (nothing between commands).
    const std::optional<ActionDictionary>& executingAction() const { return executingAction_; }

    // Sandbox access.
    void authorizeRootButtonClick();
    void authorizeRootButtonClickFromOpenPanel();
    // "Authority Root" was pressed in an access panel: the command that raised the panel
    // becomes the pending action.
    void holdExecutingActionForRootAuthorization();

    // Launch, life cycle and relaunch.
    void applicationWillFinishLaunching() override;
    void applicationDidFinishLaunching() override;
    bool applicationShouldHandleReopen(bool hasVisibleWindows) override;
    bool applicationShouldTerminateAfterLastWindowClosed() override;
    void applicationWillTerminate() override;
    void updateStatusBarItem();
    void openPreferences();
    void receiveSleepNotification(const platform::Notification& notification);
    void darkModeChanged();
    void checkForUpdate(platform::ui::UiObject* sender);

    // Pop-up trigger.
    void startCGEvent();
    void stopCGEvent();
    void distribute_notif(const platform::Notification& notification);
    // The Finder-selection capture for the Finder window or desktop the click was over.
    void willPopupMenu(const platform::Value& clickedWindowInfo);
    // A left click posted to one window of one process.
    void clickWindowID(std::uint32_t windowID, std::int32_t pid);
    // The trigger's tap and its process-wide state (made on first use).
    PopUpTrigger& popUpTrigger();

    // Outlets of the main interface (app/main_interface.h makes them).
    std::shared_ptr<platform::ui::Window> prefswindow;
    std::shared_ptr<platform::ui::Button> authorizeRootButton;
    std::shared_ptr<platform::ui::Button> buttonOfRateOnAppStore;
    std::shared_ptr<platform::ui::Button> buttonOfCheckUpdater;
    std::shared_ptr<platform::ui::Menu> menu;
    std::shared_ptr<platform::ui::StatusItem> statusItem;

    // Noted at launch for the pop-up trigger and the Finder-selection capture: the user's own
    // Desktop and Library folders (outside the sandbox container) and the system alert volume
    // (NaN when it could not be read).
    std::string realDesktopPath;
    std::string realLibraryPath;
    double savedAlertVolume = 0;

    // File commands.
    void createNewFile(const ActionDictionary& action);
    void sendFilesTo(const ActionDictionary& action, bool isCopy);
    void sendFilesToCustom(const ActionDictionary& action, bool isCopy);
    // Has Finder copy (or move) the items, given as URL texts, into the folder at toPath
    // (which may begin with "~").
    void sendFiles(const std::vector<std::string>& urls, const std::string& toPath, bool isCopy);
    void customIcon(const ActionDictionary& action);
    void cancelCustomIcon(const ActionDictionary& action);
    void cutSelectedFiles(const ActionDictionary& action);
    void pasteSelectedFiles(const ActionDictionary& action);
    void hiddenSelectedFiles(const ActionDictionary& action, bool isHidden);
    bool isExtensionHiddenForFileAtPath(const std::string& path);
    void changedExtensionForFileAtPath(const std::string& path, bool isHidden);
    void writableAllFilesInPath(const ActionDictionary& action);
    void deleteDirectlySelectedFiles(const ActionDictionary& action);
    void sendShortcutToDesktop(const ActionDictionary& action);
    void createFolderByFileName(const ActionDictionary& action);
    void sendFilesByAirDrop(const ActionDictionary& action);
    void hiddenAllFilesInPath(const ActionDictionary& action, bool isHidden);
    void visibleInvisibleHiddenFiles(const ActionDictionary& action);
    void openFile(const std::string& file, const std::string& path, const std::string& appName);
    // Offers the Application Scripts folder in an open panel until the person confirms it and
    // "Tool.scpt" is copied there, or cancels; returns at once.
    void installToolScript();
    void pinbyGlimpsa(const ActionDictionary& action);
    void convertToWebp(const ActionDictionary& action);
    void convertToJPG(const ActionDictionary& action);
    void convertToPNG(const ActionDictionary& action);
    void addToCommonPath(const ActionDictionary& action);
    void imageToIcnsForMac(const ActionDictionary& action);
    void imageToIconSetForMac(const ActionDictionary& action);
    void imageToIconSetForiOS(const ActionDictionary& action);
    void getFileInformation(const ActionDictionary& action);
    // Action of the format pop-up in the new-file save panel.
    void buttonPressed(platform::ui::UiObject& sender);
    // The digest ("MD5", "SHA1", "SHA256", "SHA512") of a file, or of an application bundle's
    // executable, in uppercase hexadecimal; empty when there is nothing to digest.
    static std::string fileHashString(const std::string& path, const std::string& type);

  private:
    void dispatchAction(const ActionDictionary& action);
    void handleLaunchAction();
    void testAccessibility();
    void observeGroupNotifications();
    void showPopupMenuTip();

    std::unique_ptr<platform::SoundPlayer> successSoundPlayer_;
    std::unique_ptr<platform::SoundPlayer> failureSoundPlayer_;
    std::unique_ptr<platform::SoundPlayer> deleteSoundPlayer_;
    std::optional<ActionDictionary> pendingAction_;
    std::optional<ActionDictionary> executingAction_;
    // The new-file save panel of the latest run and its formats, which its pop-up's action needs.
    std::vector<std::string> createNewFileFormats_;
    std::shared_ptr<platform::ui::SavePanel> createNewFileSavePanel_;
    std::shared_ptr<PopUpTrigger> popUpTrigger_;
};

}  // namespace menuvia
