#pragma once

// Path helpers shared by the commands: free names beside existing items, containment, depth and
// removal.

#include <cstddef>
#include <string>

namespace menuvia {

// The path itself when nothing exists there; else the first free "name N.ext" (or "name N"
// without an extension), N counting from 2. Only the last extension is set apart:
// "archive.tar.gz" becomes "archive.tar 2.gz". Nothing is created, so another process may take
// the name before the caller uses it.
std::string uniquePathForPath(const std::string& path);

// Whether path is folder or lies below it, judged on the text ("/a/bc" is not inside "/a/b").
bool pathIsInsidePath(const std::string& path, const std::string& folder);

// The number of "/" in the path.
std::size_t pathDepth(const std::string& path);

// Removes the item when there is one; a failure is logged.
void removeItemIfExists(const std::string& path);

}  // namespace menuvia
