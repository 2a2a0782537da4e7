#pragma once

// The home-relative form of a folder path, as the copy-to and common-path lists store it and as
// the "Path" and "ToPath" of an action may carry it: "~" stands for the user's real home folder
// ("/Users/" + login name), never the sandbox container. Every writer and reader of that form
// uses these two functions.

#include <string>
#include <string_view>

namespace menuvia {

// The real home folder at the front of path, followed by "/" or the end, becomes "~". Any other
// path is kept as it is: a neighbour whose name only begins like the home ("<home>2/x"), another
// user's folder, "Undefined".
std::string homeRelativePath(std::string_view path);

// A leading "~" becomes the real home folder and the rest is kept, so every stored path comes
// back exactly. Only the tilde is replaced: "~name" is not another user's home here.
std::string absolutePathFromHomeRelative(std::string_view path);

}  // namespace menuvia
