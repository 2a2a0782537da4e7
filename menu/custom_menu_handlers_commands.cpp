// Handlers that hand the command the pop-up's selection or its first path, and nothing else.

#include <string>

#include "menu/custom_menu.h"
#include "menu/custom_menu_handler_support.h"

namespace menuvia {
namespace {

using menu_handlers::execute;
using menu_handlers::selectionAction;

// name is both the action's "Action" and the label of the warning; key is where the path goes.
// With selectedPaths {"/tmp/a", "/tmp/b"}, hiddenAllFilesInPath sends {"Action":
// "hiddenAllFilesInPath", "Path": "/tmp/a"}. With no paths, only the warning is logged.
void executeWithFirstPath(const char* name, const char* key) {
    if (const auto path = menu_handlers::firstPath(name)) {
        auto action = menu_handlers::actionNamed(name);
        action.set(key, *path);
        execute(action);
    }
}

// The picture items are offered when a picture is among the items; the command makes icons of
// one picture, so it gets the first picture, whatever stands before it.
void executeWithFirstImage(const char* name) {
    // The action carries the picture under "File" and has no file-URL list, so the other selected
    // items never reach the command.
    if (const auto path = menu_handlers::firstImagePath(name)) {
        auto action = menu_handlers::actionNamed(name);
        action.set("File", *path);
        execute(action);
    }
}

// The action is taken by value so callers can move their dictionary in. The chosen item's tag goes
// under "Tag".
void executeWithTag(platform::Value action, const platform::ui::UiObject& sender) {
    action.set("Tag", sender.tag());
    execute(action);
}

}  // namespace

// On an empty-space menu the first path is the clicked folder. With no path nothing is sent, the
// tag included.
void CustomMenu::createNewFile(platform::ui::UiObject& sender) {
    if (const auto path = menu_handlers::firstPath("createNewFile")) {
        auto action = menu_handlers::actionNamed("createNewFile");
        action.set("Path", *path);
        executeWithTag(std::move(action), sender);
    }
}

// Sends the whole selection as the file-URL list, plus the tag of the chosen item.
void CustomMenu::customIcon(platform::ui::UiObject& sender) {
    executeWithTag(selectionAction("customIcon"), sender);
}

void CustomMenu::cancelCustomIcon(platform::ui::UiObject& sender) {
    executeWithTag(selectionAction("cancelCustomIcon"), sender);
}

// The sender is not read. These handlers send only the name and the file-URL list of the latest
// pop-up, so every item carrying this action behaves the same.
void CustomMenu::sendFileByAirDrop(platform::ui::UiObject& /*sender*/) {
    execute(selectionAction("sendFileByAirDrop"));
}

void CustomMenu::copyFilesToCustom(platform::ui::UiObject& /*sender*/) {
    execute(selectionAction("copyFilesToCustom"));
}

void CustomMenu::moveFilesToCustom(platform::ui::UiObject& /*sender*/) {
    execute(selectionAction("moveFilesToCustom"));
}

void CustomMenu::cutSelectedFiles(platform::ui::UiObject& /*sender*/) {
    execute(selectionAction("cutSelectedFiles"));
}

void CustomMenu::convertToWebp(platform::ui::UiObject& /*sender*/) {
    execute(selectionAction("convertToWebp"));
}

void CustomMenu::convertToJPG(platform::ui::UiObject& /*sender*/) {
    execute(selectionAction("convertToJPG"));
}

void CustomMenu::convertToPNG(platform::ui::UiObject& /*sender*/) {
    execute(selectionAction("convertToPNG"));
}

void CustomMenu::addToCommonPath(platform::ui::UiObject& /*sender*/) {
    execute(selectionAction("addToCommonPath"));
}

// Each of the three icon handlers sends the first picture, not the first path.
void CustomMenu::imageToIconSetForMac(platform::ui::UiObject& /*sender*/) {
    executeWithFirstImage("imageToIconSetForMac");
}

void CustomMenu::imageToIcnsForMac(platform::ui::UiObject& /*sender*/) {
    executeWithFirstImage("imageToIcnsForMac");
}

void CustomMenu::imageToIconSetForiOS(platform::ui::UiObject& /*sender*/) {
    executeWithFirstImage("imageToIconSetForiOS");
}

void CustomMenu::hiddenSelectedFiles(platform::ui::UiObject& /*sender*/) {
    execute(selectionAction("hiddenSelectedFiles"));
}

void CustomMenu::unHiddenSelectedFiles(platform::ui::UiObject& /*sender*/) {
    execute(selectionAction("unHiddenSelectedFiles"));
}

void CustomMenu::deleteDirectlySelectedFiles(platform::ui::UiObject& /*sender*/) {
    execute(selectionAction("deleteDirectlySelectedFiles"));
}

void CustomMenu::writePermissionToSelectedFiles(platform::ui::UiObject& /*sender*/) {
    execute(selectionAction("writePermissionToSelectedFiles"));
}

void CustomMenu::sendShortcutToDesktop(platform::ui::UiObject& /*sender*/) {
    execute(selectionAction("sendShortcutToDesktop"));
}

void CustomMenu::createFolderByFileName(platform::ui::UiObject& /*sender*/) {
    execute(selectionAction("createFolderByFileName"));
}

// These three send only the first path, under "Path"; the file-URL list is not sent.
void CustomMenu::hiddenAllFilesInPath(platform::ui::UiObject& /*sender*/) {
    executeWithFirstPath("hiddenAllFilesInPath", "Path");
}

void CustomMenu::unhiddenAllFilesInPath(platform::ui::UiObject& /*sender*/) {
    executeWithFirstPath("unhiddenAllFilesInPath", "Path");
}

void CustomMenu::visibleInvisibleHiddenFiles(platform::ui::UiObject& /*sender*/) {
    executeWithFirstPath("visibleInvisibleHiddenFiles", "Path");
}

}  // namespace menuvia
