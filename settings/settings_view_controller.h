#pragma once

// The controller of the settings window. It edits the five working rule lists (held by the
// application delegate), stores them in the standard store and publishes their enabled records
// to the app-group store, where the menus and the Finder extension read them.

#include <memory>
#include <string>

#include "platform/value.h"
#include "settings/rule_lists.h"

namespace platform::ui {
class Button;
class TableView;
class UiObject;
}  // namespace platform::ui

namespace menuvia {

class AppDelegate;

class SettingsViewController {
  public:
    explicit SettingsViewController(AppDelegate& appDelegate);
    SettingsViewController(const SettingsViewController&) = delete;
    SettingsViewController& operator=(const SettingsViewController&) = delete;

    // Outlets: the rule tables and their remove buttons (none until the window is built).
    std::shared_ptr<platform::ui::TableView> createNewFileTableView;
    std::shared_ptr<platform::ui::TableView> copyFilesToTableView;
    std::shared_ptr<platform::ui::TableView> commonPathTableView;
    std::shared_ptr<platform::ui::TableView> customIconTableView;
    std::shared_ptr<platform::ui::TableView> othersTableView;
    std::shared_ptr<platform::ui::Button> removeCreateNewFileViewButton;
    std::shared_ptr<platform::ui::Button> removeCopyFilesToViewButton;
    std::shared_ptr<platform::ui::Button> removeCommonPathViewButton;
    std::shared_ptr<platform::ui::Button> removeCustomIconViewButton;
    std::shared_ptr<platform::ui::Button> removeOthersViewButton;

    // Writes the object under the key into the app-group store and synchronizes it.
    void saveData(const platform::Value& object, const std::string& key);

    // Publishing: the enabled records of the working list go to the app-group store; the lists
    // with an enable-all switch set it from the records.
    void setCreateNewFileToSettings();
    void setCopyFilesToSettings();
    void setCommonPathSettings();
    void setCustomIconToSettings();
    void setOthersToSettings();

    // Actions of the enable-all check boxes, which are bound to their keys and so have stored
    // the new state before the action runs.
    void enableAllOfCreateNewFilesClick(platform::ui::UiObject& sender);
    void enableAllOfCustomIconClick(platform::ui::UiObject& sender);
    void enableAllOfOthersClick(platform::ui::UiObject& sender);

    // Actions of the reset buttons: after confirmation, the factory list replaces the list.
    void resetCreateNewFileRule(platform::ui::UiObject& sender);
    void resetCopyFilesToRule(platform::ui::UiObject& sender);
    void resetOpenCommonPathRule(platform::ui::UiObject& sender);
    void resetCustomIconRule(platform::ui::UiObject& sender);
    void resetOthersRule(platform::ui::UiObject& sender);
    bool isOkOfReset();

    // The working list (in memory and in the standard store) becomes the factory list.
    void resetArrOfCreateNewFile();
    void resetArrOfCopyFilesTo();
    void resetArrOfOpenCommonPath();
    void resetArrOfCustomIcon();
    void resetArrOfOthers();

  private:
    // The working list of a kind and the controls that show it.
    struct RuleListParts {
        platform::Array& workingList;
        platform::ui::TableView* tableView;
        platform::ui::Button* removeButton;
    };
    RuleListParts parts(RuleKind kind);
    void publish(RuleKind kind);
    void enableAll(RuleKind kind);
    void reset(RuleKind kind);
    void resetArray(RuleKind kind);

    AppDelegate& appDelegate_;
};

}  // namespace menuvia
