#pragma once

// Whole-tree copies and removals below the file manager's checks. Each entry below the top one
// is reached through its folder's open descriptor and no symbolic link is followed in place of
// an entry, so what the check held is what is copied or removed.

#include <sys/types.h>

#include <string>

namespace platform::sim::fs {

// Copies an entry (a file with its data, a symbolic link as a link, a folder with everything
// in it) to a path that must be free, with permissions, dates and attributes. 0 or the errno
// value, with failedPath naming the entry that failed; what was made is left for the caller to
// remove.
int copyTree(const std::string& from, const std::string& to, std::string& failedPath);

// Removes an entry and, for a folder, everything in it; links are not followed.
int removeTree(const std::string& path, std::string& failedPath);
// The same for an entry the caller has just looked at, of that type (st_mode), so it is not
// looked at again; a folder put in a file's place meanwhile is refused (EISDIR), not emptied.
int removeTree(const std::string& path, mode_t type, std::string& failedPath);

}  // namespace platform::sim::fs
