// The one entry of every command, executeAction, and the three doors that lead to it: the
// Finder extension's notification, the request it leaves for the next launch, and an opened
// property-list file.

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

// One row of the dispatch table: how "Action" is tested, the keys the handler cannot do without
// (each a non-empty text, "Tag" a number) and the operation that carries the command out.
struct Command {
    std::string_view name;
    Match match;
    std::vector<std::string_view> requiredKeys;
    DispatchedCommand command;
};

DispatchedCommand plain(void (AppDelegate::*handler)(const ActionDictionary&)) {
    return {.handler = handler};
}

DispatchedCommand flagged(void (AppDelegate::*handler)(const ActionDictionary&, bool), bool flag) {
    return {.flaggedHandler = handler, .flag = flag};
}

// Rows are tested in this order; the first that matches decides. The two prefix rows come before
// the exact names that follow them, none of which begins with either prefix.
const std::vector<Command>& commands() {
    using A = AppDelegate;
    static const std::vector<Command> table = {
        {"createNewFile", Match::Is, {"Path", "Tag"}, plain(&A::createNewFile)},
        {"copyFilesTo", Match::Is, {"SelectedFilesUrl", "ToPath"}, flagged(&A::sendFilesTo, true)},
        {"moveFilesTo", Match::Is, {"SelectedFilesUrl", "ToPath"}, flagged(&A::sendFilesTo, false)},
        {"copyFilesToCustom",
         Match::Is,
         {"SelectedFilesUrl"},
         flagged(&A::sendFilesToCustom, true)},
        {"moveFilesToCustom",
         Match::Is,
         {"SelectedFilesUrl"},
         flagged(&A::sendFilesToCustom, false)},
        {"customIcon", Match::Is, {"Tag", "SelectedFilesUrl"}, plain(&A::customIcon)},
        {"cancelCustomIcon", Match::Is, {"SelectedFilesUrl"}, plain(&A::cancelCustomIcon)},
        {"openCommonPath", Match::Is, {"Path"}, plain(&A::openCommonPath)},
        {"cutSelectedFiles", Match::Is, {"SelectedFilesUrl"}, plain(&A::cutSelectedFiles)},
        {"pasteSelectedFiles", Match::Is, {"CuttingFilesURL"}, plain(&A::pasteSelectedFiles)},
        {"hiddenSelectedFiles",
         Match::Is,
         {"SelectedFilesUrl"},
         flagged(&A::hiddenSelectedFiles, true)},
        {"unHiddenSelectedFiles",
         Match::Is,
         {"SelectedFilesUrl"},
         flagged(&A::hiddenSelectedFiles, false)},
        {"deleteDirectlySelectedFiles",
         Match::Is,
         {"SelectedFilesUrl"},
         plain(&A::deleteDirectlySelectedFiles)},
        {"hiddenAllFilesInPath", Match::Is, {"Path"}, flagged(&A::hiddenAllFilesInPath, true)},
        {"unhiddenAllFilesInPath", Match::Is, {"Path"}, flagged(&A::hiddenAllFilesInPath, false)},
        {"visibleInvisibleHiddenFiles", Match::Is, {}, plain(&A::visibleInvisibleHiddenFiles)},
        {"openFileIn", Match::BeginsWith, {"Path"}, plain(&A::openInStep)},
        {"openIn", Match::BeginsWith, {"Path"}, plain(&A::openInStep)},
        {"pinbyGlimpsa", Match::Is, {"SelectedFilesUrl"}, plain(&A::pinbyGlimpsa)},
        {"convertToWebp", Match::Is, {"SelectedFilesUrl"}, plain(&A::convertToWebp)},
        {"convertToJPG", Match::Is, {"SelectedFilesUrl"}, plain(&A::convertToJPG)},
        {"convertToPNG", Match::Is, {"SelectedFilesUrl"}, plain(&A::convertToPNG)},
        {"addToCommonPath", Match::Is, {"SelectedFilesUrl"}, plain(&A::addToCommonPath)},
        {"imageToIcnsForMac", Match::Is, {"File"}, plain(&A::imageToIcnsForMac)},
        {"imageToIconSetForMac", Match::Is, {"File"}, plain(&A::imageToIconSetForMac)},
        {"imageToIconSetForiOS", Match::Is, {"File"}, plain(&A::imageToIconSetForiOS)},
        {"getFileInformation",
         Match::Is,
         {"Type", "SelectedFilesUrl"},
         plain(&A::getFileInformation)},
        {"sendShortcutToDesktop",
         Match::Is,
         {"SelectedFilesUrl"},
         plain(&A::sendShortcutToDesktop)},
        {"sendFileByAirDrop", Match::Is, {"SelectedFilesUrl"}, plain(&A::sendFilesByAirDrop)},
        {"createFolderByFileName",
         Match::Is,
         {"SelectedFilesUrl"},
         plain(&A::createFolderByFileName)},
        {"writePermissionToSelectedFiles",
         Match::Is,
         {"SelectedFilesUrl"},
         plain(&A::writableAllFilesInPath)},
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

std::optional<DispatchedCommand> dispatchedCommand(std::string_view actionName) {
    if (const Command* command = commandFor(actionName)) {
        return command->command;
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
        const auto& run = command->command;
        if (run.handler != nullptr) {
            (this->*run.handler)(*checked);
        } else {
            (this->*run.flaggedHandler)(*checked, run.flag);
        }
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
