/*
 * Creates, reads and resolves symbolic links. Creation goes through the sandbox write check on the
 * link's own path, without following a final link. Reading only requires a usable path and returns
 * the destination text as stored. Resolving falls back to the given path when it cannot be made
 * canonical.
 */
#include <unistd.h>

#include <cerrno>

#include "platform/fs.h"
#include "platform/sim/fs/canonical.h"
#include "platform/sim/fs/posix.h"
#include "platform/sim/fs/sandbox_check.h"

namespace platform::fs {

using sim::fs::Access;
using sim::fs::Follow;

Status createSymbolicLink(const std::string& path, const std::string& destination) {
    const std::string verb = "created";
    const auto checked = sim::fs::checkedPath(path, Access::Write, Follow::NotFinalLink, verb);
    if (!checked) {
        return checked.error();
    }
    // The destination only has to be a usable path; it is stored as text and not resolved here.
    if (!sim::fs::isUsablePath(destination)) {
        return sim::fs::unusablePathError(path, verb);
    }
    // The link is made at the checked path, not at the caller's.
    if (::symlink(destination.c_str(), checked->path().c_str()) != 0) {
        return errorFromErrno(errno, path, verb);
    }
    return {};
}

Result<std::string> destinationOfSymbolicLink(const std::string& path) {
    const std::string verb = "read";
    if (!sim::fs::isUsablePath(path)) {
        return sim::fs::unusablePathError(path, verb);
    }
    std::string target(4096, '\0');
    // readlink writes no terminating null, so the string is cut down to the n bytes it returned.
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) {
        return errorFromErrno(errno, path, verb);
    }
    target.resize(static_cast<std::size_t>(n));
    return target;
}

std::string resolvingSymbolicLinks(const std::string& path) {
    int ignored = 0;
    // When canonicalization fails, its error is dropped and the path is returned unchanged.
    return sim::fs::canonicalPath(path, Follow::Links, ignored).value_or(path);
}

}  // namespace platform::fs
