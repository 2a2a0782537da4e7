// The one entry of every command, executeAction, and the three doors that lead to it: the
// Finder extension's notification, the request it leaves for the next launch, and an opened
// property-list file.

#include <functional>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "app/action_dictionary.h"
#include "app/action_dispatch.h"
#include "app/app_delegate.h"
#include "app/constants.h"
#include "platform/defaults.h"
#include "platform/fs.h"
#include "platform/log.h"
#include "platform/notify.h"
#include "platform/ui/application.h"

namespace menuvia {
namespace {

constexpr const char* kExtensionActionKey = "DicOfActionFromExtension";
constexpr const char* kOnlyLaunchKey = "OnlyLaunchMenuviaFromExtension";
constexpr const char* kExtensionRequestNotification = "tellMenuviaProToDoFromExtension";
constexpr const char* kQuitNotification = "TellMenuviaToQuit";

enum class Match { Is, BeginsWith };

// One row of the dispatch table: how "Action" is tested, the handler's selector, the keys the
// handler cannot do without (each a non-empty text, "Tag" a number) and the handler.
struct Command {
    std::string_view name;
    std::string_view handler;
    Match match;
    std::vector<std::string_view> requiredKeys;
    std::function<void(AppDelegate&, const ActionDictionary&)> run;
};

// Rows are tested in this order; the first that matches decides. The two prefix rows come before
// the exact names that follow them, none of which begins with either prefix.
const std::vector<Command>& commands() {
    using A = AppDelegate;
    using D = ActionDictionary;
    static const std::vector<Command> table = {
        {"createNewFile",
         "createNewFile:",
         Match::Is,
         {"Path", "Tag"},
         [](A& a, const D& d) { a.createNewFile(d); }},
        {"copyFilesTo",
         "sendFilesTo:isCopy: YES",
         Match::Is,
         {"SelectedFilesUrl", "ToPath"},
         [](A& a, const D& d) { a.sendFilesTo(d, true); }},
        {"moveFilesTo",
         "sendFilesTo:isCopy: NO",
         Match::Is,
         {"SelectedFilesUrl", "ToPath"},
         [](A& a, const D& d) { a.sendFilesTo(d, false); }},
        {"copyFilesToCustom",
         "sendFilesToCustom:isCopy: YES",
         Match::Is,
         {"SelectedFilesUrl"},
         [](A& a, const D& d) { a.sendFilesToCustom(d, true); }},
        {"moveFilesToCustom",
         "sendFilesToCustom:isCopy: NO",
         Match::Is,
         {"SelectedFilesUrl"},
         [](A& a, const D& d) { a.sendFilesToCustom(d, false); }},
        {"customIcon",
         "customIcon:",
         Match::Is,
         {"Tag", "SelectedFilesUrl"},
         [](A& a, const D& d) { a.customIcon(d); }},
        {"cancelCustomIcon",
         "cancelCustomIcon:",
         Match::Is,
         {"SelectedFilesUrl"},
         [](A& a, const D& d) { a.cancelCustomIcon(d); }},
        {"openCommonPath",
         "executeAction:",
         Match::Is,
         {"Path"},
         [](A& a, const D& d) { a.openCommonPath(d); }},
        {"cutSelectedFiles",
         "cutSelectedFiles:",
         Match::Is,
         {"SelectedFilesUrl"},
         [](A& a, const D& d) { a.cutSelectedFiles(d); }},
        {"pasteSelectedFiles",
         "pasteSelectedFiles:",
         Match::Is,
         {"CuttingFilesURL"},
         [](A& a, const D& d) { a.pasteSelectedFiles(d); }},
        {"hiddenSelectedFiles",
         "hiddenSelectedFiles:isHidden: YES",
         Match::Is,
         {"SelectedFilesUrl"},
         [](A& a, const D& d) { a.hiddenSelectedFiles(d, true); }},
        {"unHiddenSelectedFiles",
         "hiddenSelectedFiles:isHidden: NO",
         Match::Is,
         {"SelectedFilesUrl"},
         [](A& a, const D& d) { a.hiddenSelectedFiles(d, false); }},
        {"deleteDirectlySelectedFiles",
         "deleteDirectlySelectedFiles:",
         Match::Is,
         {"SelectedFilesUrl"},
         [](A& a, const D& d) { a.deleteDirectlySelectedFiles(d); }},
        {"hiddenAllFilesInPath",
         "hiddenAllFilesInPath:isHidden: YES",
         Match::Is,
         {"Path"},
         [](A& a, const D& d) { a.hiddenAllFilesInPath(d, true); }},
        {"unhiddenAllFilesInPath",
         "hiddenAllFilesInPath:isHidden: NO",
         Match::Is,
         {"Path"},
         [](A& a, const D& d) { a.hiddenAllFilesInPath(d, false); }},
        {"visibleInvisibleHiddenFiles",
         "visibleInvisibleHiddenFiles:",
         Match::Is,
         {},
         [](A& a, const D& d) { a.visibleInvisibleHiddenFiles(d); }},
        {"openFileIn",
         "openFile:inPath:withAppName:",
         Match::BeginsWith,
         {"Path"},
         [](A& a, const D& d) { a.openInStep(d, *d["Action"].string()); }},
        {"openIn",
         "openFile:inPath:withAppName:",
         Match::BeginsWith,
         {"Path"},
         [](A& a, const D& d) { a.openInStep(d, *d["Action"].string()); }},
        {"pinbyGlimpsa",
         "pinbyGlimpsa:",
         Match::Is,
         {"SelectedFilesUrl"},
         [](A& a, const D& d) { a.pinbyGlimpsa(d); }},
        {"convertToWebp",
         "convertToWebp:",
         Match::Is,
         {"SelectedFilesUrl"},
         [](A& a, const D& d) { a.convertToWebp(d); }},
        {"convertToJPG",
         "convertToJPG:",
         Match::Is,
         {"SelectedFilesUrl"},
         [](A& a, const D& d) { a.convertToJPG(d); }},
        {"convertToPNG",
         "convertToPNG:",
         Match::Is,
         {"SelectedFilesUrl"},
         [](A& a, const D& d) { a.convertToPNG(d); }},
        {"addToCommonPath",
         "addToCommonPath:",
         Match::Is,
         {"SelectedFilesUrl"},
         [](A& a, const D& d) { a.addToCommonPath(d); }},
        {"imageToIcnsForMac",
         "imageToIcnsForMac:",
         Match::Is,
         {"File"},
         [](A& a, const D& d) { a.imageToIcnsForMac(d); }},
        {"imageToIconSetForMac",
         "imageToIconSetForMac:",
         Match::Is,
         {"File"},
         [](A& a, const D& d) { a.imageToIconSetForMac(d); }},
        {"imageToIconSetForiOS",
         "imageToIconSetForiOS:",
         Match::Is,
         {"File"},
         [](A& a, const D& d) { a.imageToIconSetForiOS(d); }},
        {"getFileInformation",
         "getFileInformation:",
         Match::Is,
         {"Type", "SelectedFilesUrl"},
         [](A& a, const D& d) { a.getFileInformation(d); }},
        {"sendShortcutToDesktop",
         "sendShortcutToDesktop:",
         Match::Is,
         {"SelectedFilesUrl"},
         [](A& a, const D& d) { a.sendShortcutToDesktop(d); }},
        {"sendFileByAirDrop",
         "sendFilesByAirDrop:",
         Match::Is,
         {"SelectedFilesUrl"},
         [](A& a, const D& d) { a.sendFilesByAirDrop(d); }},
        {"createFolderByFileName",
         "createFolderByFileName:",
         Match::Is,
         {"SelectedFilesUrl"},
         [](A& a, const D& d) { a.createFolderByFileName(d); }},
        {"writePermissionToSelectedFiles",
         "writableAllFilesInPath:",
         Match::Is,
         {"SelectedFilesUrl"},
         [](A& a, const D& d) { a.writableAllFilesInPath(d); }},
    };
    return table;
}

const Command* commandFor(std::string_view name) {
    for (const auto& command : commands()) {
        const bool matches =
            command.match == Match::Is ? name == command.name : name.starts_with(command.name);
        if (matches) {
            return &command;
        }
    }
    return nullptr;
}

// Whether the dictionary holds every key the command needs in its form; logs the first that
// does not.
bool hasRequiredKeys(const Command& command, const ActionDictionary& action) {
    for (const auto key : command.requiredKeys) {
        const bool present = key == "Tag" ? readInteger(action, key).has_value()
                                          : readString(action, key).has_value();
        if (!present) {
            return false;
        }
    }
    return true;
}

// The name of a dispatchable dictionary, or nothing (logged) for one that is not.
const std::string* actionName(const ActionDictionary& action) {
    if (!action.isDictionary()) {
        platform::log::warning("an action that is not a dictionary ({}); nothing done",
                               action.describe());
        return nullptr;
    }
    const auto& name = action["Action"];
    if (name.string() == nullptr) {
        platform::log::warning("action {}: \"Action\" {}; nothing done", describeActionName(action),
                               name.isNull() ? "is missing" : "is not a text");
        return nullptr;
    }
    return name.string();
}

// A property-list file with one action dictionary at its root; nothing (logged) otherwise.
std::optional<ActionDictionary> readActionFile(const std::string& path) {
    auto contents = platform::fs::readFile(path);
    if (!contents) {
        platform::log::warning("cannot read the action file {}: {}; nothing done", path,
                               contents.error().localizedDescription());
        return std::nullopt;
    }
    auto root = platform::parsePropertyList(*contents);
    if (!root) {
        platform::log::warning("the action file {} is not a property list; nothing done", path);
        return std::nullopt;
    }
    if (!root->isDictionary()) {
        platform::log::warning("the action file {} holds no dictionary; nothing done", path);
        return std::nullopt;
    }
    return std::move(*root);
}

}  // namespace

std::optional<std::string> dispatchedHandler(std::string_view actionName) {
    if (const Command* command = commandFor(actionName)) {
        return std::string(command->handler);
    }
    return std::nullopt;
}

void AppDelegate::executeAction(const ActionDictionary& action) {
    // Kept while the command runs, so that an access panel it raises knows what to run again.
    auto outer = std::exchange(executingAction_, action);
    dispatchAction(action);
    executingAction_ = std::move(outer);
}

void AppDelegate::dispatchAction(const ActionDictionary& action) {
    const std::string* name = actionName(action);
    if (name == nullptr) {
        return;
    }
    const Command* command = commandFor(*name);
    if (command == nullptr) {
        platform::log::info("action \"{}\" names no command; nothing done", *name);
        return;
    }
    if (!hasRequiredKeys(*command, action)) {
        return;
    }
    // Paths from outside are checked and cleaned here, once, before any command uses them.
    if (const auto checked = withCheckedPaths(action)) {
        command->run(*this, *checked);
    }
}

void AppDelegate::tellMenuviaToDo(const platform::Notification& notification) {
    if (notification.name == kQuitNotification) {
        platform::ui::Application::shared().terminate();
        return;
    }
    if (notification.name != kExtensionRequestNotification) {
        return;
    }
    const auto request = groupDefaults.object(kExtensionActionKey);
    if (request.isNull()) {
        platform::log::info("the Finder extension's request was already taken");
        return;
    }
    groupDefaults.remove(kExtensionActionKey);
    executeAction(request);
}

bool AppDelegate::takeLaunchAction() {
    const auto request = groupDefaults.object(kExtensionActionKey);
    if (request.isNull()) {
        return false;
    }
    groupDefaults.remove(kExtensionActionKey);
    if (request.contains(kOnlyLaunchKey)) {
        platform::log::info("started by the Finder extension without a command");
    } else {
        executeAction(request);
    }
    return true;
}

bool AppDelegate::applicationOpenFile(const std::string& path) {
    if (auto action = readActionFile(path)) {
        executeAction(*action);
    }
    return true;
}

}  // namespace menuvia
