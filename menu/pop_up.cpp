// The pop-up: the state the handlers read after the choice, and the menu at the mouse.

#include "app/input/screen_geometry.h"
#include "menu/custom_menu.h"
#include "platform/fs.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/ui/menu.h"
#include "platform/url.h"

namespace menuvia {
namespace {

// The file-reference URLs of the paths that exist, joined by "|". An item of a volume that
// gives no reference is named by its file URL, which still finds it while it stays in place.
std::string fileUrlListOfExisting(const std::vector<std::string>& paths) {
    std::string list;
    for (const auto& path : paths) {
        if (!platform::fs::exists(path)) {
            continue;
        }
        const platform::Url url = platform::Url::fileUrl(path);
        if (!url.isValid()) {
            continue;
        }
        const auto reference = url.fileReferenceUrl();
        list.append(list.empty() ? "" : "|").append(reference ? reference->string() : url.string());
    }
    return list;
}

// The mouse in screen space (origin at the bottom left of the primary screen).
platform::ui::Point mouseLocation() {
    const platform::Point cursor = platform::cursorPosition();
    return {cursor.x, primaryScreenHeight() - cursor.y};
}

}  // namespace

void CustomMenu::createCustomMenu(const std::vector<std::string>& paths, bool atSpace) {
    selectedPaths = paths;
    std::string urls = fileUrlListOfExisting(paths);
    if (urls.empty()) {
        return;  // nothing left to act on: no menu
    }
    selectedFilesUrl = std::move(urls);
    menuMouseLocation = mouseLocation();
    std::shared_ptr<platform::ui::Menu> menu;
    if (atSpace) {
        targetedPath = paths.front();
        menu = getMenuWithClickAtTargetedPath(targetedPath);
    } else {
        menu = getMenuWithSelectedFiles(paths);
    }
    menu->popUp(nullptr, menuMouseLocation, nullptr);
}

}  // namespace menuvia
