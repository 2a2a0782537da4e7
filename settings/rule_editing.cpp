// Edits of the rule lists in their tables: checkboxes, in-place renames, removal, the remove
// buttons' state and drag reordering. Every edit ends with the list stored, the table reloaded
// and the list published.

#include <charconv>
#include <string_view>

#include "app/app_delegate.h"
#include "platform/defaults.h"
#include "platform/log.h"
#include "platform/text.h"
#include "platform/ui/button.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "rules/rule_records.h"
#include "rules/rule_store.h"
#include "settings/settings_view_controller.h"
#include "settings/template_files.h"
#include "settings/template_folders.h"

namespace menuvia {
namespace {

// Pasteboard type shared by both ends of a row drag: writeRows stores the dragged row numbers
// under it and acceptDrop reads them back under the same name.
constexpr const char* kStringPboardType = "NSStringPboardType";

// Gives the on/off state of a sender that is a Button. Any other kind of UiObject counts as Off,
// so a click from such a sender clears the field.
platform::ui::ControlState stateOf(const platform::ui::UiObject& sender) {
    const auto* button = dynamic_cast<const platform::ui::Button*>(&sender);
    return button != nullptr ? button->state() : platform::ui::ControlState::Off;
}

}  // namespace

// Returns a pointer into the kind's working list only when row is in range and that element is a
// dictionary; otherwise it returns null. The warning names the action in `what` and is skipped
// when `what` is null, which the table cell builders pass so that they stay quiet. The pointer
// refers to the list element itself, so any erase or insert on that list invalidates it. For
// example, row 3 of a three-record list gives null.
platform::Value* SettingsViewController::recordAt(RuleKind kind, std::int64_t row,
                                                  const char* what) {
    platform::Array& list = parts(kind).workingList;
    if (row < 0 || static_cast<std::size_t>(row) >= list.size() ||
        !list[static_cast<std::size_t>(row)].isDictionary()) {
        if (what != nullptr) {
            platform::log::warning("{} ignored: row {} is not a record of \"{}\"", what, row,
                                   ruleListInfo(kind).key);
        }
        return nullptr;
    }
    return &list[static_cast<std::size_t>(row)];
}

// Every finished edit goes through these steps in this order: write the working list to the
// standard defaults, synchronizing only when asked, then reload the table when the kind has one,
// then publish the kind.
void SettingsViewController::storeReloadPublish(RuleKind kind, bool synchronize) {
    const RuleListParts listParts = parts(kind);
    storeWorkingList(appDelegate_.standardDefaults, kind, listParts.workingList,
                     synchronize ? Synchronize::Yes : Synchronize::No);
    if (listParts.tableView != nullptr) {
        listParts.tableView->reloadData();
    }
    publish(kind);
}

// The sender's tag holds its row, because the table gives each checkbox its row as tag. Service
// rows of Others are left untouched: their boxes are disabled and always drawn On, whatever the
// stored flag says.
void SettingsViewController::checkboxClicked(RuleKind kind, platform::ui::UiObject& sender,
                                             const char* field) {
    platform::Value* record = recordAt(kind, sender.tag(), "checkbox click");
    if (record == nullptr) {
        return;
    }
    if (kind == RuleKind::Others && OthersRule(*record).isServiceRow()) {
        return;
    }
    // The stored flag is the integer value of the control state, written as a number rather than
    // the string "1".
    const int state = static_cast<int>(stateOf(sender));
    record->set(field, state);
    // A Copy Files To destination whose path is still "Undefined" is switched back off. A click on
    // its box therefore ends with "enable" stored as 0.
    if (kind == RuleKind::CopyFilesTo && !CopyFilesToRule(*record).hasFolder()) {
        record->set("enable", 0);
    }
    storeReloadPublish(kind, true);
}

// Each handler binds one table's checkbox to its kind and field; the action names given to the
// checkboxes in the table code name these methods.
void SettingsViewController::OnOffcheckedStateChangedOfCreateNewFile(
    platform::ui::UiObject& sender) {
    checkboxClicked(RuleKind::CreateNewFile, sender, "enable");
}
void SettingsViewController::OnOffEnableMainMenuStateChangedOfCreateNewFile(
    platform::ui::UiObject& sender) {
    checkboxClicked(RuleKind::CreateNewFile, sender, "enableMainMenu");
}
void SettingsViewController::OnOffcheckedStateChangedOfCopyTo(platform::ui::UiObject& sender) {
    checkboxClicked(RuleKind::CopyFilesTo, sender, "enable");
}
void SettingsViewController::OnOffcheckedStateChangedOfCustomIcon(platform::ui::UiObject& sender) {
    checkboxClicked(RuleKind::CustomIcon, sender, "enable");
}
void SettingsViewController::OnOffcheckedStateChangedOfOthers(platform::ui::UiObject& sender) {
    checkboxClicked(RuleKind::Others, sender, "enable");
}

// The field's identifier selects the list and its tag selects the row. These identifiers are the
// ones titleField gives to the cells, and "Note" is the Copy Files To title cell. An unknown
// identifier renames nothing. The method always returns true, so editing ends even when the rename
// is refused.
bool SettingsViewController::controlTextShouldEndEditing(platform::ui::TextField& field) {
    const std::string& identifier = field.identifier();
    std::optional<RuleKind> kind;
    if (identifier == "NewFileDisplayName") {
        kind = RuleKind::CreateNewFile;
    } else if (identifier == "Note" || identifier == "newFileName") {
        kind = RuleKind::CopyFilesTo;
    } else if (identifier == "commonPathDisplayName") {
        kind = RuleKind::CommonPath;
    } else if (identifier == "CustomIconName") {
        kind = RuleKind::CustomIcon;
    } else if (identifier == "OthersDisplayName") {
        kind = RuleKind::Others;
    }
    if (kind) {
        rename(*kind, field.tag(), field.stringValue());
    }
    return true;
}

// The edit is made on a copy, and the record is replaced only after every check has passed, so a
// refused or failed rename leaves the stored record as it was. The reload on the refusal paths
// puts the old title back into the field. Setting a "modified" or "nameModified" flag makes the
// table show the title exactly as typed instead of localizing it. Copy Files To and Common Path
// only change "displayName"; an empty title there lets the table fall back to the folder's name.
void SettingsViewController::rename(RuleKind kind, std::int64_t row, const std::string& title) {
    platform::Value* record = recordAt(kind, row, "rename");
    if (record == nullptr) {
        return;
    }
    platform::Value changed = *record;
    switch (kind) {
        case RuleKind::CreateNewFile: {
            // The title names the template file: it must stay one plain name in its folder,
            // the same bytes in the store as on disk, and the file must follow it before the
            // record does.
            if (!isValidTemplateTitle(title) || !platform::isValidUtf8(title)) {
                platform::log::warning("template title refused: \"{}\"", title);
                if (parts(kind).tableView != nullptr) {
                    parts(kind).tableView->reloadData();
                }
                return;
            }
            // On failure the record is left as it was and the table is reloaded to show the old
            // title again.
            if (!renameTemplate(parts(kind).workingList, static_cast<std::size_t>(row), title)) {
                if (parts(kind).tableView != nullptr) {
                    parts(kind).tableView->reloadData();
                }
                return;
            }
            changed.set("modified", "1");
            break;
        }
        case RuleKind::CustomIcon:
            changed.set("modified", "1");
            break;
        case RuleKind::Others:
            changed.set("nameModified", "1");
            break;
        case RuleKind::CopyFilesTo:
        case RuleKind::CommonPath:
            break;
    }
    // The title is stored as given, empty included, for every kind.
    changed.set("displayName", title);
    *record = std::move(changed);
    storeReloadPublish(kind, true);
}

// The row to remove is the table's selection; without a table the row is -1. With no valid row,
// the remove button is disabled only when the list is empty and the kind is not Others, and the
// kind is published either way. Others rows go through storeReloadPublish and keep whatever
// selection the table gives them. For the other kinds the selection moves next to the removed row
// and the button is disabled once nothing is left.
void SettingsViewController::remove(RuleKind kind) {
    const RuleListParts listParts = parts(kind);
    platform::ui::TableView* table = listParts.tableView;
    const int row = table != nullptr ? table->selectedRow() : -1;
    platform::Array& list = listParts.workingList;
    if (row < 0 || static_cast<std::size_t>(row) >= list.size()) {
        if (kind != RuleKind::Others && list.empty() && listParts.removeButton != nullptr) {
            listParts.removeButton->setEnabled(false);
        }
        publish(kind);
        return;
    }
    const std::size_t index = static_cast<std::size_t>(row);
    if (kind == RuleKind::Others) {
        // Only added applications and the built-in terminals may go, whatever state the button
        // was left in.
        if (!OthersRule(list[index]).isOpenIn()) {
            // A refused removal returns here without storing or publishing anything.
            platform::log::warning("the command \"{}\" cannot be removed",
                                   OthersRule(list[index]).action());
            return;
        }
        list.erase(list.begin() + row);
        storeReloadPublish(kind, true);
        return;
    }
    // A copy is kept because the erase destroys the element, and removeTemplateOf still needs it
    // after the list has been stored.
    const platform::Value removed = list[index];
    list.erase(list.begin() + row);
    storeWorkingList(appDelegate_.standardDefaults, kind, list, Synchronize::Yes);
    // table is not null here, because a valid row can only have come from it.
    table->reloadData();
    if (kind == RuleKind::CreateNewFile) {
        removeTemplateOf(removed, list);
    }
    // The row above becomes selected: removing row 2 of four selects row 1. Removing row 0 selects
    // the new first row. When the list is empty the button is disabled instead.
    if (row > 0) {
        table->selectRowIndexes({row - 1});
    } else if (table->numberOfRows() > 0) {
        table->selectRowIndexes({0});
    } else if (listParts.removeButton != nullptr) {
        listParts.removeButton->setEnabled(false);
    }
    publish(kind);
}

// The sender is ignored. Each remove button stands for one kind and removes that table's selected
// row.
void SettingsViewController::removeCreateNewFileRule(platform::ui::UiObject& sender) {
    (void)sender;
    remove(RuleKind::CreateNewFile);
}
void SettingsViewController::removeCopyFilesToRule(platform::ui::UiObject& sender) {
    (void)sender;
    remove(RuleKind::CopyFilesTo);
}
void SettingsViewController::removeCommondPathRule(platform::ui::UiObject& sender) {
    (void)sender;
    remove(RuleKind::CommonPath);
}
void SettingsViewController::removeCustomIconRule(platform::ui::UiObject& sender) {
    (void)sender;
    remove(RuleKind::CustomIcon);
}
void SettingsViewController::removeOpenInApp(platform::ui::UiObject& sender) {
    (void)sender;
    remove(RuleKind::Others);
}

// Keeps the remove button in step with the selection: it is enabled whenever a row is selected,
// except that an Others row must also be an "Open in " command, the same test remove applies.
// recordAt is called with null so that no warning is logged. Without both a button and a table
// nothing changes.
void SettingsViewController::viewClicked(RuleKind kind) {
    const RuleListParts listParts = parts(kind);
    if (listParts.removeButton == nullptr || listParts.tableView == nullptr) {
        return;
    }
    const int row = listParts.tableView->selectedRow();
    bool enabled = row >= 0;
    if (enabled && kind == RuleKind::Others) {
        const platform::Value* record = recordAt(kind, row, nullptr);
        enabled = record != nullptr && OthersRule(*record).isOpenIn();
    }
    listParts.removeButton->setEnabled(enabled);
}

void SettingsViewController::createNewFileViewClick(platform::ui::UiObject& sender) {
    (void)sender;
    viewClicked(RuleKind::CreateNewFile);
}
void SettingsViewController::copyFilesToViewClick(platform::ui::UiObject& sender) {
    (void)sender;
    viewClicked(RuleKind::CopyFilesTo);
}
void SettingsViewController::commonPathViewClick(platform::ui::UiObject& sender) {
    (void)sender;
    viewClicked(RuleKind::CommonPath);
}
void SettingsViewController::customIconViewClick(platform::ui::UiObject& sender) {
    (void)sender;
    viewClicked(RuleKind::CustomIcon);
}
void SettingsViewController::othersViewClick(platform::ui::UiObject& sender) {
    (void)sender;
    viewClicked(RuleKind::Others);
}

// Reloads the common-path table only when it exists; nothing is stored or published.
void SettingsViewController::reloadDataCommonPathTableView() {
    if (commonPathTableView) {
        commonPathTableView->reloadData();
    }
}

// Writes the dragged rows as comma-separated decimal text in ascending order, because std::set is
// ordered. Returning true lets the drag begin.
bool SettingsViewController::writeRows(platform::ui::TableView& table, const std::set<int>& rows,
                                       platform::ui::DragPasteboard& pasteboard) {
    (void)table;
    std::string indexes;
    for (const int row : rows) {
        // Rows {0, 3} give "0,3". The comma is skipped before the first number.
        indexes += (indexes.empty() ? "" : ",") + std::to_string(row);
    }
    pasteboard.declareTypes({kStringPboardType});
    pasteboard.setData(kStringPboardType, platform::Data(indexes.begin(), indexes.end()));
    return true;
}

// Accepts only drops between rows (Above) and refuses drops onto a row, so a drag can only reorder
// the list.
unsigned SettingsViewController::validateDrop(platform::ui::TableView& table,
                                              const platform::ui::DraggingInfo& info, int row,
                                              platform::ui::DropOperation operation) {
    (void)table;
    (void)info;
    (void)row;
    return operation == platform::ui::DropOperation::Above ? platform::ui::DragOperationEvery
                                                           : platform::ui::DragOperationNone;
}

// Only drags that started in this same table, and whose table shows a known kind, are handled.
// from_chars stops at the first comma, so a drag of several rows moves only the lowest one. The
// method returns true even when the drop is ignored. The reorder is stored without synchronizing
// and published before the table is reloaded, and the selection is cleared afterwards.
bool SettingsViewController::acceptDrop(platform::ui::TableView& table,
                                        const platform::ui::DraggingInfo& info, int row,
                                        platform::ui::DropOperation operation) {
    (void)operation;
    const auto kind = kindOfTable(table);
    if (!kind || info.source != &table || info.pasteboard == nullptr) {
        return true;
    }
    const auto data = info.pasteboard->data(kStringPboardType);
    if (!data) {
        return true;
    }
    const std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
    int from = -1;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), from);
    platform::Array& list = parts(*kind).workingList;
    const int count = static_cast<int>(list.size());
    // from must name an existing record. row may equal count, which is a drop after the last row.
    if (parsed.ec != std::errc() || from < 0 || from >= count || row < 0 || row > count) {
        platform::log::warning("drop ignored: row {} to {} in a list of {}", from, row, count);
        return true;
    }
    // Service rows of Others stay where they are.
    if (*kind == RuleKind::Others &&
        OthersRule(list[static_cast<std::size_t>(from)]).isServiceRow()) {
        return true;
    }
    // The drop row counts the gap before the record is taken out: a record from above the gap
    // lands one place higher than the row number.
    const int to = row > from ? row - 1 : row;
    platform::Value moved = std::move(list[static_cast<std::size_t>(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(moved));
    storeWorkingList(appDelegate_.standardDefaults, *kind, list, Synchronize::No);
    publish(*kind);
    table.reloadData();
    table.deselectAll();
    return true;
}

}  // namespace menuvia
