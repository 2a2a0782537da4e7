/*
 * Fills the handler table of CustomMenu. Each of the 42 handlers declared in the header is added
 * under a name identical to its own, and that name is the action string the menu items carry. A
 * new handler needs a row here as well as its declaration. Its name must be spelled exactly as the
 * items' action, case included ("CopyPathToPaste" starts with a capital).
 */
#include "menu/custom_menu.h"

namespace menuvia {

void CustomMenu::registerHandlers(platform::ui::ActionTable& table) {
    // Every handler under the name its menu items carry as their action.
    struct Entry {
        // These are string literals, so the pointers stay valid for the whole program, wherever
        // the table keeps them.
        const char* name;
        // Static member functions convert to plain function pointers, and every handler takes only
        // the chosen item.
        void (*handler)(platform::ui::UiObject&);
    };
    // Because the array is static constexpr, the rows are fixed at compile time and built once,
    // not on each call.
    static constexpr Entry kHandlers[] = {
        {"createNewFile", &CustomMenu::createNewFile},
        {"customIcon", &CustomMenu::customIcon},
        {"cancelCustomIcon", &CustomMenu::cancelCustomIcon},
        {"getFileInformation", &CustomMenu::getFileInformation},
        {"sendFileByAirDrop", &CustomMenu::sendFileByAirDrop},
        {"copyFilesTo", &CustomMenu::copyFilesTo},
        {"moveFilesTo", &CustomMenu::moveFilesTo},
        {"copyFilesToCustom", &CustomMenu::copyFilesToCustom},
        {"moveFilesToCustom", &CustomMenu::moveFilesToCustom},
        {"openCommonPath", &CustomMenu::openCommonPath},
        {"cutSelectedFiles", &CustomMenu::cutSelectedFiles},
        {"pasteSelectedFiles", &CustomMenu::pasteSelectedFiles},
        {"pasteSelectedFilesForToolbar", &CustomMenu::pasteSelectedFilesForToolbar},
        {"pinbyGlimpsa", &CustomMenu::pinbyGlimpsa},
        {"convertToWebp", &CustomMenu::convertToWebp},
        {"convertToJPG", &CustomMenu::convertToJPG},
        {"convertToPNG", &CustomMenu::convertToPNG},
        {"openDirectoryInDefaultTerminal", &CustomMenu::openDirectoryInDefaultTerminal},
        {"openSelectedDirectoryInDefaultTerminal",
         &CustomMenu::openSelectedDirectoryInDefaultTerminal},
        {"openDirectoryInDefaultiTerm2", &CustomMenu::openDirectoryInDefaultiTerm2},
        {"openSelectedDirectoryInDefaultiTerm2", &CustomMenu::openSelectedDirectoryInDefaultiTerm2},
        {"openInNoSelectedFile", &CustomMenu::openInNoSelectedFile},
        {"openInSelectedFilesOrFolder", &CustomMenu::openInSelectedFilesOrFolder},
        {"CopyPathToPaste", &CustomMenu::CopyPathToPaste},
        {"addToCommonPath", &CustomMenu::addToCommonPath},
        {"imageToIconSetForMac", &CustomMenu::imageToIconSetForMac},
        {"imageToIcnsForMac", &CustomMenu::imageToIcnsForMac},
        {"imageToIconSetForiOS", &CustomMenu::imageToIconSetForiOS},
        {"hiddenSelectedFiles", &CustomMenu::hiddenSelectedFiles},
        {"deleteDirectlySelectedFiles", &CustomMenu::deleteDirectlySelectedFiles},
        {"writePermissionToSelectedFiles", &CustomMenu::writePermissionToSelectedFiles},
        {"sendShortcutToDesktop", &CustomMenu::sendShortcutToDesktop},
        {"createFolderByFileName", &CustomMenu::createFolderByFileName},
        {"copyFileFolderName", &CustomMenu::copyFileFolderName},
        {"unHiddenSelectedFiles", &CustomMenu::unHiddenSelectedFiles},
        {"hiddenAllFilesInPath", &CustomMenu::hiddenAllFilesInPath},
        {"unhiddenAllFilesInPath", &CustomMenu::unhiddenAllFilesInPath},
        {"visibleInvisibleHiddenFiles", &CustomMenu::visibleInvisibleHiddenFiles},
        {"compressedTo7z", &CustomMenu::compressedTo7z},
        {"decompressToCurrentFolder", &CustomMenu::decompressToCurrentFolder},
        {"compressedToZip", &CustomMenu::compressedToZip},
        {"tellGlimpsaToScreenshots", &CustomMenu::tellGlimpsaToScreenshots},
    };
    // Every call adds all rows. Calling this a second time on the same table would add each name
    // again, so it belongs only where the table is first filled.
    for (const auto& [name, handler] : kHandlers) {
        table.add(name, handler);
    }
}

}  // namespace menuvia
