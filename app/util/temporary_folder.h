#pragma once

// Bringing the result of an archive job out of the temporary folder it was made in.

#include <string>

namespace menuvia {

// The item lies in a temporary folder (a ten-character name) inside its destination folder.
// A lone item replaces whatever has its name one level up, in one step and only once it is
// there to move, and the temporary folder goes; the item is revealed in Finder unless it lands
// on the Desktop. Several items move up together, unless a name is already taken there: then
// the user is told and the temporary folder is kept under a free "TuckboxTemp" name and opened.
// An item that is missing, or whose folder is no temporary folder, is left alone with a line in
// the log.
void moveOutOfTemporaryFolder(const std::string& itemPath);

}  // namespace menuvia
