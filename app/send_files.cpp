// Copy and move to a folder. Finder does the work: the destination is opened in its front
// window, the items go on the general pasteboard, and Finder's own paste shortcut copies or
// moves them there, with Finder's progress, clash questions and undo.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/access/grant_keeper.h"
#include "app/action_dictionary.h"
#include "app/app_delegate.h"
#include "app/finder_paste.h"
#include "app/global/global.h"
#include "app/panels.h"
#include "platform/fs.h"
#include "platform/log.h"
#include "platform/path.h"
#include "platform/url.h"
#include "rules/home_relative_path.h"

namespace menuvia {
namespace {

constexpr std::string_view kCommand = "copy or move to a folder";

}  // namespace

void AppDelegate::sendFilesTo(const ActionDictionary& action, bool isCopy) {
    const auto list = readString(action, "SelectedFilesUrl");
    if (!list) {
        return;
    }
    const auto toPath = readString(action, "ToPath");
    if (!toPath || !mayDriveFinder()) {
        return;
    }
    sendFiles(urlsOfFileUrlList(*list), *toPath, isCopy);
}

void AppDelegate::sendFilesToCustom(const ActionDictionary& action, bool isCopy) {
    const auto list = readString(action, "SelectedFilesUrl");
    if (!list || !mayDriveFinder()) {
        return;
    }
    NSPanels::openNSOpenPanelAtWindow(
        nullptr, "", false, false,
        [this, urls = urlsOfFileUrlList(*list), isCopy](const std::vector<platform::Url>& chosen) {
            if (chosen.empty()) {
                return;
            }
            sendFiles(urls, chosen.front().path(), isCopy);
        });
}

void AppDelegate::sendFiles(const std::vector<std::string>& urls, const std::string& toPath,
                            bool isCopy) {
    const auto items = itemsStillPresent(pathsOfUrls(urls), kCommand);
    if (items.empty() || toPath.empty()) {
        platform::log::warning("{}: no {}; nothing done", kCommand,
                               items.empty() ? "item to send" : "destination");
        return;
    }
    const std::string destination = absolutePathFromHomeRelative(toPath);
    // Finder pastes into whatever window is in front, so without the destination's window in
    // front the items would land in a folder nobody chose.
    bool destinationShown = false;
    sharedGrantKeeper->accessFilePath(destination, true, [&] {
        if (!platform::fs::isDirectory(destination)) {
            platform::log::warning("{}: the destination {} is no folder; nothing done", kCommand,
                                   destination);
            return;
        }
        Global::openFinderWindowWithPath(destination);
        destinationShown = true;
    });
    if (!destinationShown) {
        return;
    }
    sharedGrantKeeper->accessFilePath(platform::path::deletingLastComponent(items.front()), true,
                                      [&] { pasteItemsInFinder(items, isCopy); });
}

}  // namespace menuvia
