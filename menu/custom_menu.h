#pragma once

// The application's own context menu: the menu over a Finder selection, the menu over empty
// space in a Finder window or on the desktop, and the handlers their items call.
//
// Class operations only. The pop-up state below is process-wide, written by the pop-up and by
// the selection menu on the main thread, and read by the handlers after the user has chosen;
// it is never cleared. Every item that calls a handler has target() as its target and the
// handler's name as its action.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/object.h"
#include "platform/value.h"

namespace platform::ui {
class Menu;
class MenuItem;
}  // namespace platform::ui

namespace menuvia {

class CustomMenu {
  public:
    CustomMenu() = delete;

    // --- Pop-up state -------------------------------------------------------------------------

    // The paths of the latest pop-up request exactly as received, existing or not.
    static std::vector<std::string> selectedPaths;
    // The file-reference URLs of those that existed, joined by "|" (a file-URL list).
    static std::string selectedFilesUrl;
    // The mouse location when the latest menu was built, in screen coordinates.
    static platform::ui::Point menuMouseLocation;
    // The clicked folder of the latest empty-space menu.
    static std::string targetedPath;
    // The copy-to list as the latest selection menu read it; its copy and move items carry
    // indexes into it.
    static platform::Array copyFilesToMenuList;

    // --- Menus --------------------------------------------------------------------------------

    // Builds the menu for the paths (atSpace: a click on empty space, the first path being the
    // clicked folder) and pops it up at the mouse; returns when it has closed, after the chosen
    // item's handler has run. Nothing opens when none of the paths exists.
    static void createCustomMenu(const std::vector<std::string>& paths, bool atSpace);
    // The menu for a click on empty space; its handlers read targetedPath and selectedPaths.
    static std::shared_ptr<platform::ui::Menu> getMenuWithClickAtTargetedPath(
        const std::string& path);
    // The menu for the selected paths (missing ones included). Replaces copyFilesToMenuList.
    static std::shared_ptr<platform::ui::Menu> getMenuWithSelectedFiles(
        const std::vector<std::string>& paths);
    // "File Information": MD5, SHA1, SHA256 and SHA512 at tags 0 to 3.
    static std::shared_ptr<platform::ui::Menu> getFileInformationSubMenu();
    // An item of the Others rules: the title, the handler's name (none: an item without
    // action), the icon looked up by imageName when Others icons are switched on, and the tag
    // when it is 0 or more (a negative tag leaves the default).
    static std::shared_ptr<platform::ui::MenuItem> getOthersMenuItemWithTitle(
        const std::string& title, const std::optional<std::string>& selector,
        const std::string& imageName, std::int64_t tag);

    // The target of every item: answers each handler below by its name ("copyFilesTo",
    // "CopyPathToPaste", ...). Lives as long as the process; filled on first use by
    // registerHandlers.
    static platform::ui::ActionTarget& target();

    // --- Handlers (the chosen item is the sender) ---------------------------------------------

    static void createNewFile(platform::ui::UiObject& sender);
    static void customIcon(platform::ui::UiObject& sender);
    static void cancelCustomIcon(platform::ui::UiObject& sender);
    static void getFileInformation(platform::ui::UiObject& sender);
    static void sendFileByAirDrop(platform::ui::UiObject& sender);
    static void copyFilesTo(platform::ui::UiObject& sender);
    static void moveFilesTo(platform::ui::UiObject& sender);
    static void copyFilesToCustom(platform::ui::UiObject& sender);
    static void moveFilesToCustom(platform::ui::UiObject& sender);
    static void openCommonPath(platform::ui::UiObject& sender);
    static void cutSelectedFiles(platform::ui::UiObject& sender);
    static void pasteSelectedFiles(platform::ui::UiObject& sender);
    static void pasteSelectedFilesForToolbar(platform::ui::UiObject& sender);
    static void pinbyGlimpsa(platform::ui::UiObject& sender);
    static void convertToWebp(platform::ui::UiObject& sender);
    static void convertToJPG(platform::ui::UiObject& sender);
    static void convertToPNG(platform::ui::UiObject& sender);
    static void openDirectoryInDefaultTerminal(platform::ui::UiObject& sender);
    static void openSelectedDirectoryInDefaultTerminal(platform::ui::UiObject& sender);
    static void openDirectoryInDefaultiTerm2(platform::ui::UiObject& sender);
    static void openSelectedDirectoryInDefaultiTerm2(platform::ui::UiObject& sender);
    static void openInNoSelectedFile(platform::ui::UiObject& sender);
    static void openInSelectedFilesOrFolder(platform::ui::UiObject& sender);
    static void CopyPathToPaste(platform::ui::UiObject& sender);
    static void addToCommonPath(platform::ui::UiObject& sender);
    static void imageToIconSetForMac(platform::ui::UiObject& sender);
    static void imageToIcnsForMac(platform::ui::UiObject& sender);
    static void imageToIconSetForiOS(platform::ui::UiObject& sender);
    static void hiddenSelectedFiles(platform::ui::UiObject& sender);
    static void deleteDirectlySelectedFiles(platform::ui::UiObject& sender);
    static void writePermissionToSelectedFiles(platform::ui::UiObject& sender);
    static void sendShortcutToDesktop(platform::ui::UiObject& sender);
    static void createFolderByFileName(platform::ui::UiObject& sender);
    static void copyFileFolderName(platform::ui::UiObject& sender);
    static void unHiddenSelectedFiles(platform::ui::UiObject& sender);
    static void hiddenAllFilesInPath(platform::ui::UiObject& sender);
    static void unhiddenAllFilesInPath(platform::ui::UiObject& sender);
    static void visibleInvisibleHiddenFiles(platform::ui::UiObject& sender);
    static void compressedTo7z(platform::ui::UiObject& sender);
    static void decompressToCurrentFolder(platform::ui::UiObject& sender);
    static void compressedToZip(platform::ui::UiObject& sender);
    static void tellGlimpsaToScreenshots(platform::ui::UiObject& sender);

  private:
    // Adds every handler above to the table under its name (custom_menu_handler_table.cpp).
    static void registerHandlers(platform::ui::ActionTable& table);
};

}  // namespace menuvia
