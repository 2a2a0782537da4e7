// The menu over empty space in a Finder window or on the desktop: new files from templates,
// the favourite folders of "Common Path", and the Others entries that act on the folder.

#include "app/global/global.h"
#include "app/global/icon_lookup_scope.h"
#include "menu/custom_menu.h"
#include "menu/menu_records.h"
#include "menu/others_actions.h"
#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/ui/menu.h"
#include "platform/workspace.h"
#include "rules/app_group.h"
#include "rules/rule_lists.h"
#include "rules/rule_store.h"

namespace menuvia {
namespace {

using platform::ui::Menu;
using platform::ui::MenuItem;

struct NewFileEntry {
    std::size_t index = 0;
    std::string title;
    bool atTopLevel = false;
    const platform::Value* record = nullptr;
};

// A template's icon: the bundle's image named by its extension, else the template folder's
// "<extension>.png", else the file manager's icon of the template file itself. Names from the
// store that would leave the folder give none.
std::optional<platform::ui::Image> templateIcon(const platform::Value& record) {
    const std::string extension = recordText(record, "extension");
    const std::string name = recordText(record, "displayName");
    if (!extension.empty() && !menus::isSafeFileName(extension)) {
        return std::nullopt;
    }
    if (!extension.empty()) {
        if (auto icon = Global::getImageAppName(extension)) {
            return icon;
        }
    }
    const auto container = iconGroupContainer();
    if (!container) {
        return std::nullopt;
    }
    const std::string folder = *container + "/" + kCreateNewFileFolder;
    const std::string iconName = extension + ".png";
    if (!extension.empty() && iconFolderMayHold(folder, iconName)) {
        if (auto icon = menus::imageFile(folder + "/" + iconName)) {
            return icon;
        }
    }
    const std::string templateName = name + "." + extension;
    if (!menus::isSafeFileName(name) || !menus::isSafeFileName(templateName)) {
        return std::nullopt;
    }
    return menus::workspaceIcon(folder + "/" + templateName);
}

std::vector<NewFileEntry> newFileEntries(const platform::Array& list) {
    const menus::RecordReader reader(kCreateNewFileListKey);
    std::vector<NewFileEntry> entries;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const platform::Value* record = reader.record(list[i], i);
        auto title = record != nullptr ? reader.title(*record, i, "modified") : std::nullopt;
        if (title) {
            entries.push_back(
                {i, std::move(*title), menus::recordFlag(*record, "enableMainMenu"), record});
        }
    }
    return entries;
}

MenuItem& addNewFileItem(Menu& menu, const NewFileEntry& entry, bool withIcon) {
    auto& item = menu.addItem(entry.title, "createNewFile");
    item.setTag(static_cast<std::int64_t>(entry.index));
    if (withIcon) {
        item.setImage(templateIcon(*entry.record));
    }
    item.setTarget(&CustomMenu::target());
    return item;
}

void addCreateNewFile(Menu& menu) {
    const platform::Array list = publishedList(RuleKind::CreateNewFile);
    if (list.empty()) {
        return;
    }
    const bool icons = menus::groupSwitch("enableIconOfCreateNewFile");
    const std::vector<NewFileEntry> entries = newFileEntries(list);
    std::size_t topLevel = 0;
    for (const auto& entry : entries) {
        if (entry.atTopLevel) {
            addNewFileItem(menu, entry, icons);
            ++topLevel;
        }
    }
    if (topLevel == list.size()) {
        return;
    }
    const std::string title = platform::localizedString("Create New File");
    auto submenu = std::make_shared<Menu>(title);
    for (const auto& entry : entries) {
        if (!entry.atTopLevel) {
            addNewFileItem(*submenu, entry, true);
        }
    }
    if (submenu->numberOfItems() == 0) {
        return;  // only records that make no item stayed out of the top level
    }
    auto& item = menu.addItem(title);
    if (icons) {
        item.setImage(Global::getImageWithFunctionName("createNewFile"));
    }
    item.setSubmenu(std::move(submenu));
}

void addCommonPaths(Menu& menu) {
    const platform::Array list = publishedList(RuleKind::CommonPath);
    if (list.empty() || !menus::groupSwitch("enableCommonPath")) {
        return;
    }
    const std::string title = platform::localizedString("Common Path");
    auto submenu = std::make_shared<Menu>(title);
    const menus::RecordReader reader(kCommonPathListKey);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const platform::Value* record = reader.record(list[i], i);
        const auto folder = record != nullptr ? reader.folder(*record, i) : std::nullopt;
        if (!folder) {
            continue;
        }
        auto& item = submenu->addItem(folder->title, "openCommonPath");
        item.setTag(static_cast<std::int64_t>(i));
        item.setImage(menus::workspaceIcon(folder->path));
        item.setTarget(&CustomMenu::target());
    }
    if (submenu->numberOfItems() == 0) {
        return;
    }
    auto& item = menu.addItem(title);
    if (menus::groupSwitch("enableIconOfCommonPath")) {
        item.setImage(Global::getImageWithFunctionName("commonPath"));
    }
    item.setSubmenu(std::move(submenu));
}

// A cut waits for its paste while the store holds its file-URL list.
bool cutIsPending() {
    const platform::Value cut = groupStore().object("filesUrlOfCutting");
    const auto* list = cut.string();
    return list != nullptr && !list->empty();
}

void addOthers(Menu& menu) {
    const platform::Array list = publishedList(RuleKind::Others);
    const bool cutPending = !list.empty() && cutIsPending();
    const menus::RecordReader reader(kOthersListKey);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (auto item = menus::emptySpaceOthersItem(list[i], i, reader, cutPending)) {
            menu.addItem(std::move(item));
        }
    }
}

}  // namespace

std::shared_ptr<Menu> CustomMenu::getMenuWithClickAtTargetedPath(const std::string& path) {
    const menus::MenuBuild build;
    (void)path;  // the handlers read targetedPath and selectedPaths
    auto menu = std::make_shared<Menu>("");
    addCreateNewFile(*menu);
    addCommonPaths(*menu);
    addOthers(*menu);
    return menu;
}

}  // namespace menuvia
