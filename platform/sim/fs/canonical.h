#pragma once

// The real location a path leads to: symbolic links followed and "." / ".." taken as the kernel
// takes them, so a link inside one folder that points elsewhere is seen for what it is.

#include <optional>
#include <string>

#include "platform/sim/fs/posix.h"

namespace platform::sim::fs {

// An absolute path free of links, "." and "..". The part that does not exist is kept as
// written (".." in it removing the component before). With Follow::NotFinalLink a final
// symbolic link is not followed: the result names the link itself, for operations that act on
// the entry (remove, rename, create a link). nullopt (with error set) for a loop of links or an
// unusable path.
std::optional<std::string> canonicalPath(const std::string& path, Follow follow, int& error);

}  // namespace platform::sim::fs
