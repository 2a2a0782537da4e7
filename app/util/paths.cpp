/*
 * Path helpers working on the text of paths; only the free-name search and the removal touch the
 * file system.
 */
#include "app/util/paths.h"

#include <algorithm>

#include "platform/fs.h"
#include "platform/log.h"
#include "platform/path.h"

namespace menuvia {

std::string uniquePathForPath(const std::string& path) {
    if (!platform::fs::exists(path)) {
        return path;
    }
    const std::string base = platform::path::deletingExtension(path);
    const std::string extension = platform::path::extension(path);
    // The loop has no upper bound and runs until a candidate is free: with "/x/report.pdf" and
    // "/x/report 2.pdf" both taken it returns "/x/report 3.pdf".
    for (int number = 2;; ++number) {
        std::string candidate = base + " " + std::to_string(number);
        if (!extension.empty()) {
            candidate += "." + extension;
        }
        if (!platform::fs::exists(candidate)) {
            return candidate;
        }
    }
}

bool pathIsInsidePath(const std::string& path, const std::string& folder) {
    // An empty folder is no prefix of anything, as the platform's string prefix test has it.
    if (folder.empty() || !path.starts_with(folder)) {
        return false;
    }
    // After the prefix test, the match must end at a separator: "/a/b" is inside "/a/b", "/a/b/c"
    // is inside it, "/a/bc" is not, and a folder of "/" takes every path starting with "/".
    return path.size() == folder.size() || folder == "/" || path[folder.size()] == '/';
}

std::size_t pathDepth(const std::string& path) {
    return static_cast<std::size_t>(std::count(path.begin(), path.end(), '/'));
}

void removeItemIfExists(const std::string& path) {
    if (!platform::fs::entryExists(path)) {
        return;
    }
    if (const auto removed = platform::fs::remove(path); !removed) {
        platform::log::error("{}", removed.error().message);
    }
}

}  // namespace menuvia
