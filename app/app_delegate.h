#pragma once

// The application delegate: owner of the process-wide state of MenuviaPro and the class on which
// every file command, the action dispatch and the pop-up trigger are defined. Each group of
// operations lives in its own source file next to this one.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/application.h"
#include "platform/value.h"

namespace platform {
class Defaults;
class SoundPlayer;
struct Notification;
}  // namespace platform

namespace menuvia {

class GrantKeeper;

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
    platform::Array copyFilesToList;
    platform::Array commonPathList;
    platform::Array createNewFileList;
    platform::Array customIconList;
    platform::Array othersList;

    void playSuccessSound() const;
    void playFailureSound() const;
    void playDeleteSound() const;

    // Action intake and dispatch.
    void executeAction(const ActionDictionary& action);
    void tellMenuviaToDo(const platform::Notification& notification);
    bool applicationOpenFile(const std::string& path) override;
    // The launch-time intake; true when the app-group store held a request.
    bool takeLaunchAction();
    const std::optional<ActionDictionary>& pendingAction() const { return pendingAction_; }

    // Sandbox access.
    void authorizeRootButtonClick();
    void authorizeRootButtonClickFromOpenPanel();

    // File commands.
    void createNewFile(const ActionDictionary& action);
    void sendFilesTo(const ActionDictionary& action, bool isCopy);
    void sendFilesToCustom(const ActionDictionary& action, bool isCopy);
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
    void pinbyGlimpsa(const ActionDictionary& action);
    void convertToWebp(const ActionDictionary& action);
    void convertToJPG(const ActionDictionary& action);
    void convertToPNG(const ActionDictionary& action);
    void addToCommonPath(const ActionDictionary& action);
    void imageToIcnsForMac(const ActionDictionary& action);
    void imageToIconSetForMac(const ActionDictionary& action);
    void imageToIconSetForiOS(const ActionDictionary& action);
    void getFileInformation(const ActionDictionary& action);

  private:
    void openCommonPath(const ActionDictionary& action);
    void openInStep(const ActionDictionary& action, const std::string& actionName);

    std::unique_ptr<platform::SoundPlayer> successSoundPlayer_;
    std::unique_ptr<platform::SoundPlayer> failureSoundPlayer_;
    std::unique_ptr<platform::SoundPlayer> deleteSoundPlayer_;
    std::optional<ActionDictionary> pendingAction_;
};

}  // namespace menuvia
