/*
 * Builds the settings controller, registers every action by its selector name, and maps each rule
 * table to its kind and each kind to its working list, table and remove button. Each kind-specific
 * public method forwards to a private one taking a RuleKind, which fetches what it needs through
 * parts(). Publishing sends a working list to publishRuleList, and enable-all changes records and
 * reloads the table. A reset asks for confirmation, replaces the list with the factory one,
 * refreshes the controls and publishes again.
 */
#include "settings/settings_view_controller.h"

#include "app/app_delegate.h"
#include "app/entry.h"
#include "platform/bundle.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/table_view.h"
#include "platform/workspace.h"
#include "rules/publishing.h"
#include "rules/rule_store.h"
#include "settings/template_folders.h"

namespace menuvia {

// Actions are registered here, so they already exist when the window's layout wires its controls.
SettingsViewController::SettingsViewController(AppDelegate& appDelegate)
    : appDelegate_(appDelegate) {
    registerActions();
}

// Actions come from three sources, in order: the fixed table below, the tabs and the links. Each
// lambda captures this, so the controller must outlive the controls that call them.
void SettingsViewController::registerActions() {
    using Action = void (SettingsViewController::*)(platform::ui::UiObject&);
    // Each selector name, with its trailing colon, is paired with the member function it calls.
    const std::pair<const char*, Action> actions[] = {
        {"enableAllOfCreateNewFilesClick:",
         &SettingsViewController::enableAllOfCreateNewFilesClick},
        {"enableAllOfCustomIconClick:", &SettingsViewController::enableAllOfCustomIconClick},
        {"enableAllOfOthersClick:", &SettingsViewController::enableAllOfOthersClick},
        {"resetCreateNewFileRule:", &SettingsViewController::resetCreateNewFileRule},
        {"resetCopyFilesToRule:", &SettingsViewController::resetCopyFilesToRule},
        {"resetOpenCommonPathRule:", &SettingsViewController::resetOpenCommonPathRule},
        {"resetCustomIconRule:", &SettingsViewController::resetCustomIconRule},
        {"resetOthersRule:", &SettingsViewController::resetOthersRule},
        {"OnOffcheckedStateChangedOfCreateNewFile:",
         &SettingsViewController::OnOffcheckedStateChangedOfCreateNewFile},
        {"OnOffEnableMainMenuStateChangedOfCreateNewFile:",
         &SettingsViewController::OnOffEnableMainMenuStateChangedOfCreateNewFile},
        {"OnOffcheckedStateChangedOfCopyTo:",
         &SettingsViewController::OnOffcheckedStateChangedOfCopyTo},
        {"OnOffcheckedStateChangedOfCustomIcon:",
         &SettingsViewController::OnOffcheckedStateChangedOfCustomIcon},
        {"OnOffcheckedStateChangedOfOthers:",
         &SettingsViewController::OnOffcheckedStateChangedOfOthers},
        {"addCreateNewFileRule:", &SettingsViewController::addCreateNewFileRule},
        {"addSendFilesToRule:", &SettingsViewController::addSendFilesToRule},
        {"addCommonPathRule:", &SettingsViewController::addCommonPathRule},
        {"addCustomIconRule:", &SettingsViewController::addCustomIconRule},
        {"addOpenInApp:", &SettingsViewController::addOpenInApp},
        {"selectPath:", &SettingsViewController::selectPath},
        {"removeCreateNewFileRule:", &SettingsViewController::removeCreateNewFileRule},
        {"removeCopyFilesToRule:", &SettingsViewController::removeCopyFilesToRule},
        {"removeCommondPathRule:", &SettingsViewController::removeCommondPathRule},
        {"removeCustomIconRule:", &SettingsViewController::removeCustomIconRule},
        {"removeOpenInApp:", &SettingsViewController::removeOpenInApp},
        {"createNewFileViewClick:", &SettingsViewController::createNewFileViewClick},
        {"copyFilesToViewClick:", &SettingsViewController::copyFilesToViewClick},
        {"commonPathViewClick:", &SettingsViewController::commonPathViewClick},
        {"customIconViewClick:", &SettingsViewController::customIconViewClick},
        {"othersViewClick:", &SettingsViewController::othersViewClick},
        {"checkForUpdate:", &SettingsViewController::checkForUpdate},
        {"MoreApps:", &SettingsViewController::MoreApps},
        {"textServiceCheckButtonClick:", &SettingsViewController::textServiceCheckButtonClick},
        {"popupMenuviaMenuIndependentlyClick:",
         &SettingsViewController::popupMenuviaMenuIndependentlyClick},
    };
    for (const auto& entry : actions) {
        const Action action = entry.second;
        // The member pointer is captured by value, because the actions array is local and gone
        // once this returns.
        add(entry.first,
            [this, action](platform::ui::UiObject& sender) { (this->*action)(sender); });
    }
    for (std::size_t index = 0; index < tabs().size(); ++index) {
        // The index is captured, so each tab button selects its own position in tabs().
        add(tabs()[index].action, [this, index](platform::ui::UiObject&) { selectTab(index); });
    }
    for (const auto& link : links()) {
        // The address is copied into a std::string, so the lambda owns its own text.
        const std::string address = link.address;
        add(link.action,
            [address](platform::ui::UiObject&) { platform::Workspace::shared().openURL(address); });
    }
}

// Matches by address. A null outlet's get() is null and never equals a real table, so the result
// is nullopt.
std::optional<RuleKind> SettingsViewController::kindOfTable(
    const platform::ui::TableView& table) const {
    const std::pair<const platform::ui::TableView*, RuleKind> tables[] = {
        {createNewFileTableView.get(), RuleKind::CreateNewFile},
        {copyFilesToTableView.get(), RuleKind::CopyFilesTo},
        {commonPathTableView.get(), RuleKind::CommonPath},
        {customIconTableView.get(), RuleKind::CustomIcon},
        {othersTableView.get(), RuleKind::Others},
    };
    for (const auto& [candidate, kind] : tables) {
        if (candidate == &table) {
            return kind;
        }
    }
    return std::nullopt;
}

RuleKind SettingsViewController::kindShownBy(const platform::ui::TableView& table) const {
    // Any table that is not one of the four named ones is served as the "others" table.
    return kindOfTable(table).value_or(RuleKind::Others);
}

// Returns references into the application delegate's lists, which must be non-null. The table and
// button pointers are null while outlets are unset, so callers check them. The Others case leaves
// the switch for the shared return, as does any other value.
SettingsViewController::RuleListParts SettingsViewController::parts(RuleKind kind) {
    switch (kind) {
        case RuleKind::CreateNewFile:
            return {*appDelegate_.createNewFileList, createNewFileTableView.get(),
                    removeCreateNewFileViewButton.get()};
        case RuleKind::CopyFilesTo:
            return {*appDelegate_.copyFilesToList, copyFilesToTableView.get(),
                    removeCopyFilesToViewButton.get()};
        case RuleKind::CommonPath:
            return {*appDelegate_.commonPathList, commonPathTableView.get(),
                    removeCommonPathViewButton.get()};
        case RuleKind::CustomIcon:
            return {*appDelegate_.customIconList, customIconTableView.get(),
                    removeCustomIconViewButton.get()};
        case RuleKind::Others:
            break;
    }
    return {*appDelegate_.othersList, othersTableView.get(), removeOthersViewButton.get()};
}

void SettingsViewController::saveData(const platform::Value& object, const std::string& key) {
    saveToGroupStore(object, key);
}

void SettingsViewController::publish(RuleKind kind) {
    // The standard store is passed so that lists with an enable-all switch can set it from their
    // records.
    publishRuleList(kind, parts(kind).workingList, appDelegate_.standardDefaults);
}

void SettingsViewController::setCreateNewFileToSettings() {
    publish(RuleKind::CreateNewFile);
}
void SettingsViewController::setCopyFilesToSettings() {
    publish(RuleKind::CopyFilesTo);
}
void SettingsViewController::setCommonPathSettings() {
    publish(RuleKind::CommonPath);
}
void SettingsViewController::setCustomIconToSettings() {
    publish(RuleKind::CustomIcon);
}
void SettingsViewController::setOthersToSettings() {
    publish(RuleKind::Others);
}

void SettingsViewController::enableAll(RuleKind kind) {
    const RuleListParts listParts = parts(kind);
    // The check box has already stored its new state, and the table is reloaded so every row's box
    // shows the change.
    applyEnableAll(kind, listParts.workingList, appDelegate_.standardDefaults);
    if (listParts.tableView != nullptr) {
        listParts.tableView->reloadData();
    }
}

void SettingsViewController::enableAllOfCreateNewFilesClick(platform::ui::UiObject& sender) {
    (void)sender;
    enableAll(RuleKind::CreateNewFile);
}

void SettingsViewController::enableAllOfCustomIconClick(platform::ui::UiObject& sender) {
    (void)sender;
    enableAll(RuleKind::CustomIcon);
}

void SettingsViewController::enableAllOfOthersClick(platform::ui::UiObject& sender) {
    (void)sender;
    enableAll(RuleKind::Others);
}

// Returns true only for the first button (OK). Cancel or closing the alert returns false.
bool SettingsViewController::isOkOfReset() {
    auto alert = std::make_shared<platform::ui::Alert>();
    alert->setInformativeText(
        platform::localizedString("All setting parameters in the function library will be reset!"));
    alert->addButton(platform::localizedString("OK"));
    alert->addButton(platform::localizedString("Cancel"));
    return alert->runModal() == platform::ui::kAlertFirstButtonReturn;
}

// Replaces the list without asking, reloading or publishing; reset adds those steps, and the
// resetArrOf methods do not.
void SettingsViewController::resetArray(RuleKind kind) {
    resetToFactory(kind, parts(kind).workingList, appDelegate_.standardDefaults,
                   defaultPreferences());
}

// Confirm, replace, reload, disable the remove button, then publish, so the app-group store
// matches the new list. parts() is fetched after the replacement, but it refers to the same list
// object.
void SettingsViewController::reset(RuleKind kind) {
    if (!isOkOfReset()) {
        return;
    }
    resetArray(kind);
    const RuleListParts listParts = parts(kind);
    if (listParts.tableView != nullptr) {
        listParts.tableView->reloadData();
    }
    if (listParts.removeButton != nullptr) {
        listParts.removeButton->setEnabled(false);
    }
    publish(kind);
    if (kind == RuleKind::CreateNewFile) {
        // A factory record whose template went with a removed record gets it back now, not
        // only at the next launch.
        seedCreateNewFileTemplates(listParts.workingList);
    }
}

void SettingsViewController::resetCreateNewFileRule(platform::ui::UiObject& sender) {
    (void)sender;
    reset(RuleKind::CreateNewFile);
}

void SettingsViewController::resetCopyFilesToRule(platform::ui::UiObject& sender) {
    (void)sender;
    reset(RuleKind::CopyFilesTo);
}

void SettingsViewController::resetOpenCommonPathRule(platform::ui::UiObject& sender) {
    (void)sender;
    reset(RuleKind::CommonPath);
}

void SettingsViewController::resetCustomIconRule(platform::ui::UiObject& sender) {
    (void)sender;
    reset(RuleKind::CustomIcon);
}

void SettingsViewController::resetOthersRule(platform::ui::UiObject& sender) {
    (void)sender;
    reset(RuleKind::Others);
}

// These replace only the working list. Nothing is reloaded or published, so a caller that needs
// the app-group store updated must call the matching set method.
void SettingsViewController::resetArrOfCreateNewFile() {
    resetArray(RuleKind::CreateNewFile);
}
void SettingsViewController::resetArrOfCopyFilesTo() {
    resetArray(RuleKind::CopyFilesTo);
}
void SettingsViewController::resetArrOfOpenCommonPath() {
    resetArray(RuleKind::CommonPath);
}
void SettingsViewController::resetArrOfCustomIcon() {
    resetArray(RuleKind::CustomIcon);
}
void SettingsViewController::resetArrOfOthers() {
    resetArray(RuleKind::Others);
}

}  // namespace menuvia
