#pragma once

// Tests of the context menus in this process: the app-group store filled with small rule lists
// and switches, files in the test's home, and the menus read back as whole trees.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value.h"
#include "tests/app/support/app_fixture.h"

namespace platform::ui {
class Menu;
}

namespace menuvia::testing {

class MenuTest : public AppTest {
  protected:
    MenuTest();

    // Publishes a rule list in the app-group store, as the settings window does.
    static void publish(std::string_view key, platform::Array records);
    static void setSwitch(std::string_view key, bool on);
    // Every switch the menus read, on or off.
    static void setEverySwitch(bool on);

    // Records as the settings window publishes them (enabled, names not changed by the user).
    static platform::Value othersRule(const std::string& action);
    static platform::Value folderRule(const std::string& realPath,
                                      const std::string& displayName = {});
    static platform::Value newFileRule(const std::string& name, const std::string& extension,
                                       bool mainMenu);
    static platform::Value customIconRule(const std::string& name);
    // One record for each of the application's commands, in the order of its table of actions,
    // with the first "Open in ..." application (VSCode) where the applications stand.
    static platform::Array everyOthersRule();

    // A file (or folder) in the home; its path.
    std::string file(const std::string& relative) const;
    std::string folder(const std::string& relative) const;

    // Writes a small PNG as the icon of a function of the menus ("copyFilesTo", ...).
    static void installFunctionIcon(const std::string& name);

    // The bytes of both stores' files, to show that opening a menu writes nothing.
    static std::vector<std::string> storeFiles();
};

std::vector<std::string> titlesOf(const platform::ui::Menu& menu);
bool hasTitle(const platform::ui::Menu& menu, const std::string& titlePath);

}  // namespace menuvia::testing
