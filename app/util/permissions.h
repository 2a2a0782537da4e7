#pragma once

// Whether items can be written.

#include <string>

namespace menuvia {

// Whether this process may write the item now (permissions and sandbox).
bool isPathWritable(const std::string& path);

// Whether the item is the user's own, or its group or other permission bits allow writing.
bool hasWritePermission(const std::string& path);

}  // namespace menuvia
