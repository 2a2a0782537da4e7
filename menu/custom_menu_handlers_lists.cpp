// Handlers whose item's tag names a record: a digest type, a copy-to folder, a common path, an
// application of the Others list. A tag that names nothing when the person chooses (the list
// changed meanwhile, a record of the wrong kind) dispatches nothing.

#include <array>
#include <string>
#include <string_view>

#include "menu/custom_menu.h"
#include "menu/custom_menu_handler_support.h"
#include "platform/defaults.h"
#include "platform/fs.h"
#include "platform/log.h"
#include "platform/path.h"
#include "rules/rule_lists.h"

namespace menuvia {
namespace {

using menu_handlers::execute;

constexpr std::string_view kOpenInPrefix = "Open in ";

void sendFilesTo(const char* name, const platform::ui::UiObject& sender) {
    // The list the menu was built from: the tag is an index into it, whatever the settings
    // window changed since. The path goes as stored ("~" included); the command expands it.
    const auto toPath = menu_handlers::textOfRecordAtTag(CustomMenu::copyFilesToMenuList,
                                                         sender.tag(), "realPath", name);
    if (toPath) {
        auto action = menu_handlers::selectionAction(name);
        action.set("ToPath", *toPath);
        execute(action);
    }
}

// The application an open-in item names: its Others record's "Action" after "Open in ".
std::optional<std::string> openInApplication(const platform::ui::UiObject& sender,
                                             std::string_view handler) {
    const auto others = menu_handlers::groupDefaults().object(kOthersListKey);
    auto rule = menu_handlers::textOfRecordAtTag(others, sender.tag(), "Action", handler);
    if (!rule) {
        return std::nullopt;
    }
    if (!rule->starts_with(kOpenInPrefix)) {
        platform::log::warning("{}: record {} (\"{}\") opens in no application; nothing done",
                               handler, sender.tag(), *rule);
        return std::nullopt;
    }
    return rule->substr(kOpenInPrefix.size());
}

// The folder an open-in of the selection is about: the first item when it is a folder, else
// the folder that holds it.
std::string folderOfItem(const std::string& path) {
    return platform::fs::isDirectory(path) ? path : platform::path::deletingLastComponent(path);
}

}  // namespace

void CustomMenu::getFileInformation(platform::ui::UiObject& sender) {
    static constexpr std::array<const char*, 4> kTypes = {"MD5", "SHA1", "SHA256", "SHA512"};
    const auto tag = sender.tag();
    if (tag < 0 || tag >= static_cast<std::int64_t>(kTypes.size())) {
        platform::log::warning("getFileInformation: no digest has the tag {}; nothing done", tag);
        return;
    }
    auto action = menu_handlers::selectionAction("getFileInformation");
    action.set("Type", kTypes.at(static_cast<std::size_t>(tag)));
    execute(action);
}

void CustomMenu::copyFilesTo(platform::ui::UiObject& sender) {
    sendFilesTo("copyFilesTo", sender);
}

void CustomMenu::moveFilesTo(platform::ui::UiObject& sender) {
    sendFilesTo("moveFilesTo", sender);
}

void CustomMenu::openCommonPath(platform::ui::UiObject& sender) {
    const auto list = menu_handlers::groupDefaults().object(kCommonPathListKey);
    if (const auto path =
            menu_handlers::textOfRecordAtTag(list, sender.tag(), "realPath", "openCommonPath")) {
        auto action = menu_handlers::actionNamed("openCommonPath");
        action.set("Path", *path);
        execute(action);
    }
}

void CustomMenu::openInNoSelectedFile(platform::ui::UiObject& sender) {
    const auto application = openInApplication(sender, "openInNoSelectedFile");
    if (!application) {
        return;
    }
    if (targetedPath.empty()) {
        platform::log::warning("openInNoSelectedFile: no folder was clicked; nothing done");
        return;
    }
    auto action = menu_handlers::actionNamed("openIn" + *application);
    action.set("Path", targetedPath);
    execute(action);
}

void CustomMenu::openInSelectedFilesOrFolder(platform::ui::UiObject& sender) {
    const auto application = openInApplication(sender, "openInSelectedFilesOrFolder");
    const auto file =
        application ? menu_handlers::firstPath("openInSelectedFilesOrFolder") : std::nullopt;
    if (!file) {
        return;
    }
    // Access is asked for "Path": the selection's own folder, not the folder of an earlier
    // empty-space menu.
    auto action = menu_handlers::actionNamed("openFileIn" + *application);
    action.set("Path", folderOfItem(*file));
    action.set("File", *file);
    execute(action);
}

}  // namespace menuvia
