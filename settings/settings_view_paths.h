#pragma once

// The two forms of a folder path in the copy-to and common-path lists: stored with "~" for the
// user's real home folder (not the sandbox container), shown and used expanded.

#include <string>
#include <string_view>

namespace menuvia {

// "~" at the front becomes the real home folder's path.
std::string expandedHomePath(std::string_view path);

// The real home folder's path at the front, followed by "/" or the end, becomes "~"; any other
// path (a neighbour whose name only begins like the home, "Undefined") is kept.
std::string abbreviatedHomePath(std::string_view path);

}  // namespace menuvia
