// The Terminal and iTerm2 items: a running terminal opens the folder through its system service
// (a tab or a window, as the settings say); one that does not run is started by the open-in
// item of its Others record, whose tag the terminal item carries.

#include <string>

#include "app/terminal/terminal_service.h"
#include "menu/custom_menu.h"
#include "menu/custom_menu_handler_support.h"
#include "platform/defaults.h"
#include "platform/workspace.h"

namespace menuvia {
namespace {

struct Terminal {
    const char* bundleIdentifier;
    const char* windowSwitch;
    const char* windowService;
    const char* tabService;
};
constexpr Terminal kTerminal{kTerminalBundleIdentifier, "enableOpenInTerminalWithWindow",
                             kTerminalWindowService, kTerminalTabService};
constexpr Terminal kITerm2{kITerm2BundleIdentifier, "enableOpenIniTerm2WithWindow",
                           kITerm2WindowService, kITerm2TabService};

using Fallback = void (*)(platform::ui::UiObject&);

void openInTerminal(const Terminal& terminal, const char* handler, platform::ui::UiObject& sender,
                    Fallback fallback) {
    const auto path = menu_handlers::firstPath(handler);
    if (!path) {
        return;
    }
    if (platform::Workspace::shared().runningApplications(terminal.bundleIdentifier).empty()) {
        fallback(sender);
        return;
    }
    const bool inWindow = menu_handlers::groupDefaults().boolean(terminal.windowSwitch);
    TerminalServiceRegistry::sharedInstance().executeServiceAtPath(
        *path, inWindow ? terminal.windowService : terminal.tabService);
}

}  // namespace

void CustomMenu::openDirectoryInDefaultTerminal(platform::ui::UiObject& sender) {
    openInTerminal(kTerminal, "openDirectoryInDefaultTerminal", sender, &openInNoSelectedFile);
}

void CustomMenu::openSelectedDirectoryInDefaultTerminal(platform::ui::UiObject& sender) {
    openInTerminal(kTerminal, "openSelectedDirectoryInDefaultTerminal", sender,
                   &openInSelectedFilesOrFolder);
}

void CustomMenu::openDirectoryInDefaultiTerm2(platform::ui::UiObject& sender) {
    openInTerminal(kITerm2, "openDirectoryInDefaultiTerm2", sender, &openInNoSelectedFile);
}

void CustomMenu::openSelectedDirectoryInDefaultiTerm2(platform::ui::UiObject& sender) {
    openInTerminal(kITerm2, "openSelectedDirectoryInDefaultiTerm2", sender,
                   &openInSelectedFilesOrFolder);
}

}  // namespace menuvia
