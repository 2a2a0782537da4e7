// Handlers of the pasteboard: the paste of the pending cut, and the paths or names of the
// pop-up's items put on the general pasteboard as text.

#include <string>

#include "app/finder_paste.h"
#include "menu/custom_menu.h"
#include "menu/custom_menu_handler_support.h"
#include "platform/defaults.h"
#include "platform/geometry.h"
#include "platform/log.h"
#include "platform/pasteboard.h"
#include "platform/path.h"

namespace menuvia {
namespace {

constexpr const char* kPendingCutKey = "filesUrlOfCutting";

// Takes the pending cut for the paste and puts it back when the paste did not run although
// there was something to paste (no Accessibility permission, access refused): the cut items,
// hidden when cutting hides them, can then still be pasted. A cut that names nothing left to
// paste is dropped, or every later menu would offer a Paste that does nothing. A paste that
// ran put the items on the general pasteboard for Finder; that is how it is told from one that
// did not.
void pasteCut(platform::Value action, const char* handler) {
    auto& group = menu_handlers::groupDefaults();
    const auto cut = group.string(kPendingCutKey);
    if (!cut || cut->empty()) {
        platform::log::warning("{}: no cut is pending any more; nothing done", handler);
        return;
    }
    group.remove(kPendingCutKey);
    action.set("CuttingFilesURL", *cut);
    auto pasteboard = platform::Pasteboard::general();
    const auto changeCount = pasteboard.changeCount();
    menu_handlers::execute(action);
    if (pasteboard.changeCount() != changeCount || group.contains(kPendingCutKey)) {
        return;
    }
    if (!hasItemsToPaste(*cut)) {
        platform::log::warning("{}: the cut names nothing that can be pasted; it is dropped",
                               handler);
        return;
    }
    platform::log::info("{}: the paste did not run; the cut stays pending", handler);
    group.set(kPendingCutKey, *cut);
}

void putTextOnPasteboard(const std::string& text) {
    auto pasteboard = platform::Pasteboard::general();
    pasteboard.clearContents();
    pasteboard.setString(text);
}

template <typename Transform>
std::string joinedLines(Transform transform) {
    std::string text;
    const auto& paths = CustomMenu::selectedPaths;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        text += (i == 0 ? "" : "\n") + transform(paths[i]);
    }
    return text;
}

}  // namespace

void CustomMenu::pasteSelectedFiles(platform::ui::UiObject& /*sender*/) {
    const auto paste = menu_handlers::firstPath("pasteSelectedFiles");
    if (!paste) {
        return;
    }
    auto action = menu_handlers::actionNamed("pasteSelectedFiles");
    action.set("MouseLocation",
               platform::toString(platform::Point{menuMouseLocation.x, menuMouseLocation.y}));
    action.set("PasteInPath", *paste);
    action.set("FromToolbar", "0");
    pasteCut(std::move(action), "pasteSelectedFiles");
}

void CustomMenu::pasteSelectedFilesForToolbar(platform::ui::UiObject& /*sender*/) {
    // No command reads "PasteInPath" of a toolbar paste; it names the clicked folder as the
    // menu's paste does.
    auto action = menu_handlers::actionNamed("pasteSelectedFiles");
    action.set("PasteInPath", selectedPaths.empty() ? std::string() : selectedPaths.front());
    action.set("FromToolbar", "1");
    pasteCut(std::move(action), "pasteSelectedFilesForToolbar");
}

void CustomMenu::CopyPathToPaste(platform::ui::UiObject& /*sender*/) {
    putTextOnPasteboard(joinedLines([](const std::string& path) { return path; }));
}

void CustomMenu::copyFileFolderName(platform::ui::UiObject& /*sender*/) {
    putTextOnPasteboard(joinedLines([](const std::string& path) {
        return platform::path::deletingExtension(platform::path::lastComponent(path));
    }));
}

}  // namespace menuvia
