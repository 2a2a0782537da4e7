/*
 * Gathers the steps that the commands having Finder move or copy items share. mayDriveFinder
 * checks the accessibility permission and shows a reminder when it is missing. itemsStillPresent
 * and hasItemsToPaste filter a list where an empty path marks an item that can no longer be found.
 * pasteItemsInFinder then writes file URLs to the general pasteboard and posts Finder's paste key.
 * Callers check the permission and filter the list before pasting, as the cut-and-paste command
 * does.
 */
#include "app/finder_paste.h"

#include <algorithm>

#include "app/action_dictionary.h"
#include "app/input/accessibility_alert.h"
#include "app/input/synthetic_input.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/pasteboard.h"
#include "platform/url.h"

namespace menuvia {

bool mayDriveFinder() {
    if (platform::isProcessTrusted(false)) {
        return true;
    }
    showAccessibilityAlert(kFileCommandsNeedAccessibilityMessage);
    return false;
}

std::vector<std::string> itemsStillPresent(const std::vector<std::string>& paths,
                                           std::string_view command) {
    std::vector<std::string> present;
    // The log counts from one, so the first path is "item 1".
    for (std::size_t index = 0; index < paths.size(); ++index) {
        if (paths[index].empty()) {
            platform::log::warning("{}: item {} of the list names nothing that exists; left out",
                                   command, index + 1);
        } else {
            present.push_back(paths[index]);
        }
    }
    return present;
}

bool hasItemsToPaste(std::string_view fileUrlList) {
    if (!isFileUrlList(fileUrlList)) {
        return false;
    }
    const auto paths = pathsOfFileUrlList(fileUrlList);
    // False for an empty list, and for a list whose every path is empty.
    return std::any_of(paths.begin(), paths.end(),
                       [](const std::string& path) { return !path.empty(); });
}

void pasteItemsInFinder(const std::vector<std::string>& paths, bool isCopy) {
    std::vector<std::string> fileUrls;
    fileUrls.reserve(paths.size());
    for (const auto& path : paths) {
        fileUrls.push_back(platform::Url::fileUrl(path).string());
    }
    auto pasteboard = platform::Pasteboard::general();
    // Clearing first leaves no earlier contents next to the URLs that Finder will read.
    pasteboard.clearContents();
    pasteboard.writeURLs(fileUrls);
    // The key stroke goes to whichever application is in front, so the pasteboard has to be
    // written before it.
    postKeyStroke(platform::keycode::V, isCopy ? kCommandFlags : kCommandOptionFlags);
}

}  // namespace menuvia
