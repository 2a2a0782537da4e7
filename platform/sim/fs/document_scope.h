#pragma once

// The scope a document opened by the person gives the sandbox: that one regular file.

#include <string>

namespace platform::sim::fs {

// Starts access to the regular file that path leads to now. The file is opened first (links
// followed) and the scope is the place where that open file lies, checked to be it still, so a
// folder on the way swapped for a link between a look at the path and the grant cannot widen
// the grant to another item or a whole folder. 0 when access started; otherwise nothing is
// opened and the result is EINVAL when path is not absolute or leads to no regular file (or to
// one that moved meanwhile), else the errno value of the failed open.
int startAccessingRegularFile(const std::string& path);

}  // namespace platform::sim::fs
