/*
 * Lists and closes the simulated Finder's windows, reading the window list afresh from the desktop
 * layer on every call.
 */
#include "tests/app/support/finder_windows.h"

#include <algorithm>

#include "platform/desktop.h"

namespace menuvia::testing {

std::vector<std::string> finderFolders() {
    std::vector<std::string> folders;
    for (const auto& window : platform::desktop::finderWindows()) {
        folders.push_back(window.folder.string());
    }
    return folders;
}

bool finderShows(const std::string& folder) {
    const auto folders = finderFolders();
    // The match is exact string equality, so the same folder spelled differently, for example with
    // a trailing slash, is not found.
    return std::find(folders.begin(), folders.end(), folder) != folders.end();
}

void closeFinderWindows() {
    for (const auto& window : platform::desktop::finderWindows()) {
        platform::desktop::closeFinderWindow(window.number);
    }
}

}  // namespace menuvia::testing
