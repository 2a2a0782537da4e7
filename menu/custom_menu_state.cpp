#include "menu/custom_menu.h"

namespace menuvia {

// Process-wide, like class variables: set by the pop-up, read by the handlers afterwards.
std::vector<std::string> CustomMenu::selectedPaths;
std::string CustomMenu::selectedFilesUrl;
platform::ui::Point CustomMenu::menuMouseLocation;
std::string CustomMenu::targetedPath;
platform::Array CustomMenu::copyFilesToMenuList;

}  // namespace menuvia
