// The two commands the dispatcher carries out itself: opening a common path in Finder, and the
// name handling of the "Open in" commands before the item is handed to the application.

#include <string>
#include <utility>

#include "app/access/grant_keeper.h"
#include "app/action_dictionary.h"
#include "app/action_dispatch.h"
#include "app/app_delegate.h"
#include "app/global/global.h"
#include "platform/bundle.h"
#include "platform/folders.h"
#include "platform/fs.h"
#include "platform/log.h"
#include "platform/ui/alert.h"
#include "rules/home_relative_path.h"

namespace menuvia {
namespace {

// The names are compared exactly, as openInApplicationName returns them: "openInTabby" gives
// "Tabby".
bool opensThroughScriptBridge(const std::string& name) {
    return name == "Tabby" || name == "Alacritty";
}

// Looks for "Tool.scpt" in the application-scripts folder of the main bundle's identifier, and
// answers false when that folder cannot be resolved.
bool toolScriptInstalled() {
    const auto bundleIdentifier = platform::Bundle::main().bundleIdentifier();
    const auto folder = platform::folders::applicationScripts(bundleIdentifier);
    return folder && platform::fs::exists(*folder + "/Tool.scpt");
}

// Whether the user agrees to install the script the application needs.
bool agreesToInstallToolScript(const std::string& name) {
    platform::ui::Alert alert;
    alert.setMessageText(platform::localizedString("Warm reminder"));
    std::string informative =
        platform::localizedString("%@ requires AppleScript to be installed for normal use.");
    // Only the first "%@" is replaced. A translation without the marker shows its text without the
    // name.
    if (const auto marker = informative.find("%@"); marker != std::string::npos) {
        informative.replace(marker, 2, name);
    }
    alert.setInformativeText(std::move(informative));
    alert.addButton(platform::localizedString("OK"));
    alert.addButton(platform::localizedString("Cancel"));
    // True only for the first button, OK; Cancel gives false.
    return alert.runModal() == platform::ui::kAlertFirstButtonReturn;
}

}  // namespace

// Strips the first prefix that matches, then expands a short name that equals the whole remainder.
// For example "openFileInVSCode" becomes "VSCode", then "Visual Studio Code". A name without
// either prefix goes through unchanged.
std::string openInApplicationName(std::string_view actionName) {
    std::string_view name = actionName;
    for (const std::string_view prefix : {"openIn", "openFileIn"}) {
        if (name.starts_with(prefix)) {
            name.remove_prefix(prefix.size());
            break;
        }
    }
    // Menus spell some applications by a short name.
    static const std::pair<std::string_view, const char*> kRenames[] = {
        {"VSCode", "Visual Studio Code"}, {"IDEA", "IntelliJ IDEA"}, {"iTerm2", "iTerm"}};
    for (const auto& [shortName, fullName] : kRenames) {
        if (name == shortName) {
            return fullName;
        }
    }
    return std::string(name);
}

void AppDelegate::openCommonPath(const ActionDictionary& action) {
    // The stored path is relative to home. It is made absolute before access is granted and the
    // window is opened.
    const std::string path = absolutePathFromHomeRelative(*action["Path"].string());
    sharedGrantKeeper->accessFilePath(path, true,
                                      [&path] { Global::openFinderWindowWithPath(path); });
}

void AppDelegate::openInStep(const ActionDictionary& action) {
    const std::string actionName = *action["Action"].string();
    const std::string path = *action["Path"].string();
    std::string file = path;
    // A missing "File" opens the path itself. A "File" that is present but not text stops the
    // command.
    if (const auto& given = action["File"]; !given.isNull()) {
        if (given.string() == nullptr) {
            platform::log::warning("action \"{}\": \"File\" is not a text; nothing done",
                                   actionName);
            return;
        }
        file = *given.string();
    }
    const std::string name = openInApplicationName(actionName);
    // Only the applications reached through the script bridge need the script. A declined install
    // ends the command before anything opens. An accepted one installs the script before openFile
    // runs.
    if (opensThroughScriptBridge(name) && !toolScriptInstalled()) {
        if (!agreesToInstallToolScript(name)) {
            return;
        }
        installToolScript();
    }
    openFile(file, path, name);
}

}  // namespace menuvia
