#pragma once

// The stored form of a folder path in the copy-to and common-path lists: "~" for the user's real
// home folder (not the sandbox container). absolutePathFromHomeRelative (app/action_dictionary.h)
// expands it again.

#include <string>
#include <string_view>

namespace menuvia {

// The real home folder's path at the front, followed by "/" or the end, becomes "~"; any other
// path (a neighbour whose name only begins like the home, "Undefined") is kept.
std::string abbreviatedHomePath(std::string_view path);

}  // namespace menuvia
