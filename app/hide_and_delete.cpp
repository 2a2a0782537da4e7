// Changes to items in place: hide and unhide, Finder's hidden-files toggle, write permission,
// permanent deletion, and the extension-hidden attribute.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/access/grant_keeper.h"
#include "app/access/item_folders.h"
#include "app/action_dictionary.h"
#include "app/app_delegate.h"
#include "app/input/accessibility_alert.h"
#include "app/input/synthetic_input.h"
#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/fs.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/ui/alert.h"

namespace menuvia {
namespace {

namespace ui = platform::ui;

// Owner read and write, everyone else read. A folder also keeps its search bits: without them
// its owner could no longer open it, which is the opposite of what making it writable is for.
constexpr std::uint32_t kWritableFileMode = 0644;
constexpr std::uint32_t kWritableFolderMode = 0755;

std::uint32_t writableModeFor(const std::string& path) {
    return platform::fs::isDirectory(path) ? kWritableFolderMode : kWritableFileMode;
}

// Hiding changes the item, so an item that cannot be written is made writable first. A
// symbolic link is hidden as the entry it is, so the item it leads to is left as it was.
void makeWritable(const std::string& path) {
    if (platform::fs::itemType(path) != platform::fs::ItemType::SymbolicLink &&
        !platform::fs::isWritable(path)) {
        (void)platform::fs::setPermissions(path, writableModeFor(path));
    }
}

void setHiddenFlag(const std::string& path, bool isHidden) {
    makeWritable(path);
    (void)platform::fs::setHidden(path, isHidden);
}

bool confirmsDeletion() {
    auto alert = std::make_shared<ui::Alert>();
    alert->setMessageText(platform::localizedString("Warning"));
    alert->setInformativeText(
        platform::localizedString("The files you selected will be permanently deleted!"));
    alert->addButton(platform::localizedString("OK"));
    alert->addButton(platform::localizedString("Cancel"));
    return alert->runModal() == ui::kAlertFirstButtonReturn;
}

// How many of the items were removed. Removing an item also takes its name off its folder's
// hidden list, so the lists are edited in one batch.
std::size_t removeItems(GrantKeeper& grantKeeper, const std::vector<std::string>& paths) {
    const platform::fs::ChangeBatch batch;
    std::size_t removed = 0;
    accessItemFolders(grantKeeper, paths, [&](const std::string& path) {
        if (platform::fs::remove(path)) {
            ++removed;
        }
    });
    return removed;
}

}  // namespace

void AppDelegate::hiddenSelectedFiles(const ActionDictionary& action, bool isHidden) {
    const auto paths = readFileUrlList(action, "SelectedFilesUrl");
    if (!paths) {
        return;
    }
    const platform::fs::ChangeBatch batch;
    accessItemFolders(*sharedGrantKeeper, *paths,
                      [&](const std::string& path) { setHiddenFlag(path, isHidden); });
}

void AppDelegate::hiddenAllFilesInPath(const ActionDictionary& action, bool isHidden) {
    const auto folder = readString(action, "Path");
    if (!folder) {
        return;
    }
    sharedGrantKeeper->accessFilePath(*folder, true, [&] {
        const auto names = platform::fs::contentsOfDirectory(*folder);
        if (!names) {
            return;
        }
        // Dot-files are hidden by their names already; their flags are left alone both ways.
        const platform::fs::ChangeBatch batch;
        for (const auto& name : *names) {
            if (!name.starts_with(".")) {
                setHiddenFlag(*folder + "/" + name, isHidden);
            }
        }
    });
}

void AppDelegate::visibleInvisibleHiddenFiles(const ActionDictionary& action) {
    (void)action;
    if (!platform::isProcessTrusted(false)) {
        showAccessibilityAlert(kFileCommandsNeedAccessibilityMessage);
        return;
    }
    // Finder's own shortcut, Command-Shift-period, shows or hides hidden files.
    postKeyStroke(platform::keycode::Period,
                  platform::modifier::Command | platform::modifier::Shift);
}

void AppDelegate::writableAllFilesInPath(const ActionDictionary& action) {
    const auto paths = readFileUrlList(action, "SelectedFilesUrl");
    if (!paths) {
        return;
    }
    // The items' folders are held once for the whole walk.
    const platform::fs::ChangeBatch batch;
    ItemFolderAccess folders(*sharedGrantKeeper);
    for (const auto& path : *paths) {
        if (platform::fs::isWritable(path)) {
            continue;
        }
        folders.access(path, [&] {
            if (platform::fs::isWritable(path)) {
                return;
            }
            if (auto changed = platform::fs::setPermissions(path, writableModeFor(path));
                !changed) {
                platform::log::error("Error updating file permissions: {}",
                                     changed.error().localizedDescription());
            }
        });
    }
}

void AppDelegate::deleteDirectlySelectedFiles(const ActionDictionary& action) {
    if (!standardDefaults.boolean("enableDirectDeleteFiles") && !confirmsDeletion()) {
        return;
    }
    const auto paths = readFileUrlList(action, "SelectedFilesUrl");
    if (!paths) {
        return;
    }
    const std::size_t deleted = removeItems(*sharedGrantKeeper, *paths);
    if (deleted == paths->size()) {
        playDeleteSound();
    } else {
        playFailureSound();
    }
}

bool AppDelegate::isExtensionHiddenForFileAtPath(const std::string& path) {
    const auto hidden = platform::fs::isExtensionHidden(path);
    if (!hidden) {
        platform::log::error("Error retrieving attributes for file at path {}:\n{}", path,
                             hidden.error().localizedDescription());
        return false;
    }
    return *hidden;
}

void AppDelegate::changedExtensionForFileAtPath(const std::string& path, bool isHidden) {
    if (auto changed = platform::fs::setExtensionHidden(path, isHidden); !changed) {
        platform::log::error("Unable to hide extension for file at path {}:\n{}", path,
                             changed.error().localizedDescription());
    }
}

}  // namespace menuvia
