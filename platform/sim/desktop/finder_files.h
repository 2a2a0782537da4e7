#pragma once

// What Finder does to files when it pastes: copies and moves into a folder, keeping every name
// in the folder unique the way Finder does ("name 2.ext"), and the listing of a folder as Finder
// shows it. Finder is no sandboxed program, so it works on the disk directly.

#include <string>
#include <vector>

namespace platform::sim {

// The folder's path for the name, or the first free "name N.ext" (N from 2) when it is taken.
std::string uniqueDestination(const std::string& folder, const std::string& name);

// Copies the item into the folder; the path of the copy, or empty when it failed (logged).
std::string copyIntoFolder(const std::string& item, const std::string& folder);
// Moves the item into the folder; an item already in that folder stays where it is.
std::string moveIntoFolder(const std::string& item, const std::string& folder);

// The names shown in a folder, sorted; hidden items only when showsHidden.
std::vector<std::string> visibleItems(const std::string& folder, bool showsHidden);

}  // namespace platform::sim
