// The menu over selected items: copy and move destinations, custom icons and the Others entries.

#include "app/global/global.h"
#include "menu/custom_menu.h"
#include "menu/menu_records.h"
#include "menu/others_actions.h"
#include "platform/bundle.h"
#include "platform/ui/menu.h"
#include "platform/workspace.h"
#include "rules/rule_lists.h"
#include "rules/rule_store.h"

namespace menuvia {
namespace {

using platform::ui::Menu;
using platform::ui::MenuItem;

// An item without action that carries a submenu of the same title.
std::shared_ptr<MenuItem> submenuItem(const std::string& title, const std::string& iconName,
                                      bool showsIcon) {
    auto item = std::make_shared<MenuItem>(title);
    // The icon is looked up by function name only when the caller's group switch allows it;
    // otherwise the holder shows its title alone.
    if (showsIcon) {
        item->setImage(Global::getImageWithFunctionName(iconName));
    }
    item->setSubmenu(std::make_shared<Menu>(title));
    return item;
}

// A destination of the copy and move submenus: its record's index, title and icon.
struct Destination {
    std::int64_t tag = 0;
    std::string title;
    platform::ui::Image icon;
};

// Walks the copy list in order and keeps only entries whose record reads and names a folder. The
// tag is the entry's position in the whole list, not in the result. Skipping entry 1 of three
// gives tags 0 and 2.
std::vector<Destination> destinationsOf(const platform::Array& list) {
    const menus::RecordReader reader(kCopyFilesToListKey);
    std::vector<Destination> destinations;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const platform::Value* record = reader.record(list[i], i);
        auto folder = record != nullptr ? reader.folder(*record, i) : std::nullopt;
        if (folder) {
            destinations.push_back({static_cast<std::int64_t>(i), std::move(folder->title),
                                    menus::workspaceIcon(folder->path)});
        }
    }
    return destinations;
}

// "Copy Files To ..." or "Move Files To ...": the destinations, then "Select Folder ...".
void addSendTo(Menu& menu, const std::vector<Destination>& destinations, const char* title,
               const char* iconName, const char* handler, const char* customHandler) {
    // One icon switch, "enableIconOfSendFilesTo", governs both the copy and the move holder.
    auto holder = submenuItem(platform::localizedString(title), iconName,
                              menus::groupSwitch("enableIconOfSendFilesTo"));
    // The reference stays valid after the loop because the submenu belongs to holder, which is
    // moved into menu only at the end.
    Menu& submenu = *holder->submenu();
    for (const auto& destination : destinations) {
        auto& item = submenu.addItem(destination.title, handler);
        item.setTag(destination.tag);
        item.setImage(destination.icon);
        item.setTarget(&CustomMenu::target());
    }
    // "Select Folder ..." is always added last, so the submenu has this entry even when no
    // destination survived.
    submenu.addItem(platform::localizedString("Select Folder ..."), customHandler)
        .setTarget(&CustomMenu::target());
    menu.addItem(std::move(holder));
}

void addCustomIcons(Menu& menu) {
    const platform::Array list = publishedList(RuleKind::CustomIcon);
    // With no published custom-icon records, the menu gets no custom-icon submenu at all.
    if (list.empty()) {
        return;
    }
    const std::string title = platform::localizedString("Custom Icon of Folder/File");
    auto item = submenuItem(title, "customIcon", menus::groupSwitch("enableIconOfCustomIcon"));
    Menu& submenu = *item->submenu();
    submenu.addItem(platform::localizedString("Delete Custom Icon"), "cancelCustomIcon")
        .setTarget(&CustomMenu::target());
    const menus::RecordReader reader(kCustomIconListKey);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const platform::Value* record = reader.record(list[i], i);
        const auto name = record != nullptr ? reader.title(*record, i, "modified") : std::nullopt;
        // A record that is missing or gives no title is skipped, but i still advances, so later
        // tags keep their list positions.
        if (!name) {
            continue;
        }
        auto& entry = submenu.addItem(*name, "customIcon");
        // The record at index i gets tag i + 1, so index 0 gives tag 1. The copy and move
        // destinations instead use their plain index.
        entry.setTag(static_cast<std::int64_t>(i) + 1);
        // The record is non-null here, since a name was read from it. The entry gets an image only
        // when the record's "icon" entry holds data.
        if (const auto* icon = (*record)["icon"].data()) {
            entry.setImage(menus::imageData(*icon, "icon of " + *name));
        }
        entry.setTarget(&CustomMenu::target());
    }
    menu.addItem(std::move(item));
}

// Others entries go straight into the top menu rather than a submenu. The selection is built once
// from the paths and shared by every entry.
void addOthers(Menu& menu, const std::vector<std::string>& paths) {
    const platform::Array list = publishedList(RuleKind::Others);
    if (list.empty()) {
        return;
    }
    const menus::Selection selection = menus::Selection::of(paths);
    const menus::RecordReader reader(kOthersListKey);
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Records for which no item is produced add nothing.
        if (auto item = menus::selectionOthersItem(list[i], i, reader, selection)) {
            menu.addItem(std::move(item));
        }
    }
}

}  // namespace

std::shared_ptr<Menu> CustomMenu::getMenuWithSelectedFiles(const std::vector<std::string>& paths) {
    const menus::MenuBuild build;
    // The published copy list is stored in the member first and destinations are read from it, so
    // each destination's tag is a position in copyFilesToMenuList.
    copyFilesToMenuList = publishedList(RuleKind::CopyFilesTo);
    auto menu = std::make_shared<Menu>("");
    const bool copies = menus::groupSwitch("enableCopyFilesTo");
    const bool moves = menus::groupSwitch("enableMoveFilesTo");
    // Destinations are read once and shared by both submenus. They are not read at all when both
    // switches are off.
    if (copies || moves) {
        const auto destinations = destinationsOf(copyFilesToMenuList);
        if (copies) {
            addSendTo(*menu, destinations, "Copy Files To ...", "copyFilesTo", "copyFilesTo",
                      "copyFilesToCustom");
        }
        if (moves) {
            addSendTo(*menu, destinations, "Move Files To ...", "moveFilesTo", "moveFilesTo",
                      "moveFilesToCustom");
        }
    }
    addCustomIcons(*menu);
    addOthers(*menu, paths);
    return menu;
}

}  // namespace menuvia
