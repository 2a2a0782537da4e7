#pragma once

// Bringing the result of an archive job out of the temporary folder it was made in.

#include <string>

namespace menuvia {

// The item lies in a temporary folder (a ten-character name) inside its destination folder.
// A lone item replaces whatever has its name one level up and the temporary folder goes; the
// item is revealed in Finder unless it lands on the Desktop. Several items move up together,
// unless a name is already taken there: then the user is told and the temporary folder is kept
// under a free "TuckboxTemp" name and opened. A path too short to lie in such a folder is left
// alone.
void moveOutOfTemporaryFolder(const std::string& itemPath);

}  // namespace menuvia
