#pragma once

// The folders the simulated Finder shows, for tests that check what a command opened. A folder
// opened twice shows once; closing the windows in between makes a second opening visible.

#include <string>
#include <vector>

namespace menuvia::testing {

// The folders of Finder's windows, front to back.
std::vector<std::string> finderFolders();
bool finderShows(const std::string& folder);
void closeFinderWindows();

}  // namespace menuvia::testing
