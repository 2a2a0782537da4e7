#pragma once

// The controller of the settings window. It edits the five working rule lists (held by the
// application delegate), stores them in the standard store and publishes their enabled records
// to the app-group store, where the menus and the Finder extension read them. It is the data
// source and delegate of the five rule tables, keeps the template folders in the app-group
// container, mirrors fifteen switches into the app-group store and answers the window's tabs,
// switches and links.
//
// Controls name the controller's actions by their selector names ("addCreateNewFileRule:"),
// so the window's layout (app/main_interface.cpp) and the cells built here wire them alike.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runloop.h"
#include "platform/ui/object.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/value.h"
#include "rules/rule_lists.h"

namespace platform::ui {
class Button;
class ImageView;
class PopUpButton;
class TabView;
class View;
}  // namespace platform::ui

namespace menuvia {

class AppDelegate;

// The fifteen standard-store switches copied into the app-group store on every change, in the
// order they are observed.
const std::vector<std::string>& mirroredSwitchKeys();

class SettingsViewController : public platform::ui::ActionTable,
                               public platform::ui::TableViewDataSource,
                               public platform::ui::TableViewDelegate,
                               public platform::ui::TextFieldDelegate {
  public:
    explicit SettingsViewController(AppDelegate& appDelegate);
    ~SettingsViewController() override;
    SettingsViewController(const SettingsViewController&) = delete;
    SettingsViewController& operator=(const SettingsViewController&) = delete;

    // Outlets, connected by the window's layout (none until the window is built).
    std::shared_ptr<platform::ui::TextField> Version;
    std::shared_ptr<platform::ui::ImageView> logo;
    std::shared_ptr<platform::ui::Button> createNewFileButton;
    std::shared_ptr<platform::ui::Button> copyFilesToButton;
    std::shared_ptr<platform::ui::Button> commonPathToButton;
    std::shared_ptr<platform::ui::Button> customIconButton;
    std::shared_ptr<platform::ui::Button> otherOptionButton;
    std::shared_ptr<platform::ui::Button> generalSettingButton;
    std::shared_ptr<platform::ui::Button> learnButton;
    std::shared_ptr<platform::ui::Button> moreAppButton;
    std::shared_ptr<platform::ui::Button> contacuUsButton;
    std::shared_ptr<platform::ui::Button> removeCustomIconViewButton;
    std::shared_ptr<platform::ui::Button> removeCopyFilesToViewButton;
    std::shared_ptr<platform::ui::Button> removeCommonPathViewButton;
    std::shared_ptr<platform::ui::Button> removeCreateNewFileViewButton;
    std::shared_ptr<platform::ui::Button> removeOthersViewButton;
    std::shared_ptr<platform::ui::Button> restartFinderButton;
    std::shared_ptr<platform::ui::Button> helpButtonAboutService1;
    std::shared_ptr<platform::ui::Button> helpButtonAboutService2;
    std::shared_ptr<platform::ui::Button> helpButtonAboutService3;
    std::shared_ptr<platform::ui::TabView> tabView;
    std::shared_ptr<platform::ui::TableView> createNewFileTableView;
    std::shared_ptr<platform::ui::TableView> copyFilesToTableView;
    std::shared_ptr<platform::ui::TableView> commonPathTableView;
    std::shared_ptr<platform::ui::TableView> customIconTableView;
    std::shared_ptr<platform::ui::TableView> othersTableView;
    std::shared_ptr<platform::ui::PopUpButton> popUpButtonOfCut;
    std::shared_ptr<platform::ui::PopUpButton> popUpButtonOfDirectDelete;
    std::shared_ptr<platform::ui::PopUpButton> popUpButtonOfOpeninTerminal;
    std::shared_ptr<platform::ui::PopUpButton> popUpButtonOfOpeniTerm2;
    std::shared_ptr<platform::ui::PopUpButton> popUpButtonOfImageToIconInMac;
    std::shared_ptr<platform::ui::TextField> tipOfkillFinder;

    // ---- Life cycle ----

    // Offers to remove the application from the login items.
    void init();
    // Seeds the template folders, sets the version text, mirrors the switches, observes the
    // common-path reload, sets the tables up for dragging and schedules start 0.01 s later.
    void awakeFromNib();
    // The Finder-extension request, the first publishing, the remove buttons, the function-
    // library check and the first tab.
    void start();
    bool isExtensionEnabled();
    void promptToEnableExtension();
    void openSystemPreferences();
    // Copies the switch into the app-group store.
    void observeValueForKeyPath(const std::string& keyPath, const platform::Value& newValue);

    // ---- Publishing, enable-all and reset ----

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

    // ---- Rule tables ----

    int numberOfRows(platform::ui::TableView& table) override;
    double heightOfRow(platform::ui::TableView& table, int row) override;
    std::shared_ptr<platform::ui::View> viewForColumn(platform::ui::TableView& table,
                                                      const platform::ui::TableColumn& column,
                                                      int row) override;
    std::shared_ptr<platform::ui::View> tableViewForCreateNewFile(const std::string& column,
                                                                  int row);
    std::shared_ptr<platform::ui::View> tableViewForCopyTo(const std::string& column, int row);
    std::shared_ptr<platform::ui::View> tableViewForCommonPath(const std::string& column, int row);
    std::shared_ptr<platform::ui::View> tableViewForCustomIcon(const std::string& column, int row);
    std::shared_ptr<platform::ui::View> tableViewForOthers(const std::string& column, int row);

    // ---- Editing ----

    void OnOffcheckedStateChangedOfCreateNewFile(platform::ui::UiObject& sender);
    void OnOffEnableMainMenuStateChangedOfCreateNewFile(platform::ui::UiObject& sender);
    void OnOffcheckedStateChangedOfCopyTo(platform::ui::UiObject& sender);
    void OnOffcheckedStateChangedOfCustomIcon(platform::ui::UiObject& sender);
    void OnOffcheckedStateChangedOfOthers(platform::ui::UiObject& sender);
    // The rename of a title field; always lets editing end.
    bool controlTextShouldEndEditing(platform::ui::TextField& field) override;

    void addCreateNewFileRule(platform::ui::UiObject& sender);
    void addSendFilesToRule(platform::ui::UiObject& sender);
    void addCommonPathRule(platform::ui::UiObject& sender);
    void addCustomIconRule(platform::ui::UiObject& sender);
    void addOpenInApp(platform::ui::UiObject& sender);
    // Chooses the folder of the copy-to record whose row is the sender's tag.
    void selectPath(platform::ui::UiObject& sender);

    void removeCreateNewFileRule(platform::ui::UiObject& sender);
    void removeCopyFilesToRule(platform::ui::UiObject& sender);
    void removeCommondPathRule(platform::ui::UiObject& sender);
    void removeCustomIconRule(platform::ui::UiObject& sender);
    void removeOpenInApp(platform::ui::UiObject& sender);

    void createNewFileViewClick(platform::ui::UiObject& sender);
    void copyFilesToViewClick(platform::ui::UiObject& sender);
    void commonPathViewClick(platform::ui::UiObject& sender);
    void customIconViewClick(platform::ui::UiObject& sender);
    void othersViewClick(platform::ui::UiObject& sender);

    bool writeRows(platform::ui::TableView& table, const std::set<int>& rows,
                   platform::ui::DragPasteboard& pasteboard) override;
    unsigned validateDrop(platform::ui::TableView& table, const platform::ui::DraggingInfo& info,
                          int row, platform::ui::DropOperation operation) override;
    bool acceptDrop(platform::ui::TableView& table, const platform::ui::DraggingInfo& info, int row,
                    platform::ui::DropOperation operation) override;
    void reloadDataCommonPathTableView();

    // ---- Tabs, switches and links ----

    void checkForUpdate(platform::ui::UiObject& sender);
    void MoreApps(platform::ui::UiObject& sender);
    void textServiceCheckButtonClick(platform::ui::UiObject& sender);
    void popupMenuviaMenuIndependentlyClick(platform::ui::UiObject& sender);
    void checkAccessibilityFeatures();
    // The Accessibility poll timer of the pop-up switch; nothing when none runs.
    const std::optional<platform::TimerId>& timer() const { return timer_; }

    // The window's tabs in their order: the title of the tab and of the button that chooses
    // it, the button's action, the outlet of that button and the rule table reloaded once the
    // tab shows (none for a tab without one). The layout makes the buttons from it and the
    // controller answers their actions from it.
    struct Tab {
        const char* title;
        const char* action;
        std::shared_ptr<platform::ui::Button> SettingsViewController::*button;
        std::shared_ptr<platform::ui::TableView> SettingsViewController::*reloaded;
    };
    static constexpr std::size_t kTabCount = 9;
    static const std::array<Tab, kTabCount>& tabs();

    // The link actions by name and the page each opens.
    struct Link {
        const char* action;
        const char* address;
    };
    static const std::vector<Link>& links();

  private:
    // The working list of a kind and the controls that show it.
    struct RuleListParts {
        platform::Array& workingList;
        platform::ui::TableView* tableView;
        platform::ui::Button* removeButton;
    };
    RuleListParts parts(RuleKind kind);
    std::optional<RuleKind> kindOfTable(const platform::ui::TableView& table) const;
    RuleKind kindShownBy(const platform::ui::TableView& table) const;
    void publish(RuleKind kind);
    void enableAll(RuleKind kind);
    void reset(RuleKind kind);
    void resetArray(RuleKind kind);
    void registerActions();
    void mirrorSwitches();
    void functionLibraryCheck();

    // Editing helpers.
    platform::Value* recordAt(RuleKind kind, std::int64_t row, const char* what);
    void storeReloadPublish(RuleKind kind, bool synchronize);
    void checkboxClicked(RuleKind kind, platform::ui::UiObject& sender, const char* field);
    void rename(RuleKind kind, std::int64_t row, const std::string& title);
    void addWithPanel(RuleKind kind);
    void addChosen(RuleKind kind, const std::vector<std::string>& paths);
    void remove(RuleKind kind);
    void viewClicked(RuleKind kind);
    // Shows the tab at index: its button looks pressed, the others plain, and its table, if it
    // has one, is reloaded.
    void selectTab(std::size_t index);

    AppDelegate& appDelegate_;
    std::vector<std::uint64_t> switchObservers_;
    std::optional<std::uint64_t> reloadObserver_;
    std::vector<std::uint64_t> workspaceObservers_;
    std::optional<platform::TimerId> startTimer_;
    std::optional<platform::TimerId> reminderTimer_;
    std::optional<platform::TimerId> timer_;
};

}  // namespace menuvia
