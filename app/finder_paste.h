#pragma once

// What the commands that have Finder copy or move items share: Finder does the file work
// itself, as when a person pastes, so its progress, name clashes and undo are its own.

#include <string>
#include <string_view>
#include <vector>

namespace menuvia {

// Whether this program may drive Finder with synthetic input. When it may not, the reminder
// explains why and leads to the settings where the permission is given.
bool mayDriveFinder();

// The paths of the items that can still be found. An item that has gone (a file-reference URL
// whose item was deleted, or text that is no file URL) cannot be pasted; each one is named in
// the log.
std::vector<std::string> itemsStillPresent(const std::vector<std::string>& paths,
                                           std::string_view command);

// Whether a paste of the file-URL list could move anything: every piece is a file URL and at
// least one still names an item. A list without that can never be pasted.
bool hasItemsToPaste(std::string_view fileUrlList);

// Puts the items on the general pasteboard as file URLs, in order, and posts Finder's paste to
// its front window: Command-V copies them there, Command-Option-V moves them.
void pasteItemsInFinder(const std::vector<std::string>& paths, bool isCopy);

}  // namespace menuvia
