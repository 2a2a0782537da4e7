#include <sys/stat.h>

#include <cerrno>

#include "platform/fs.h"
#include "platform/path.h"
#include "platform/sim/fs/attribute_store.h"
#include "platform/sim/fs/canonical.h"
#include "platform/sim/fs/hidden_list.h"
#include "platform/sim/fs/identity.h"
#include "platform/sim/fs/posix.h"
#include "platform/sim/fs/sandbox_check.h"
#include "platform/sim/fs/tree.h"

namespace platform::fs {
namespace {

using sim::fs::Access;
using sim::fs::Follow;

// Nothing may stand at the destination, and a folder cannot go inside itself.
std::optional<Error> destinationProblem(const std::string& from, const std::string& to,
                                        const std::string& verb) {
    if (entryExists(to)) {
        return makeError(ErrorCode::FileExists, EEXIST, to, verb);
    }
    int ignored = 0;
    const auto realFrom = sim::fs::canonicalPath(from, Follow::NotFinalLink, ignored);
    const auto realTo = sim::fs::canonicalPath(to, Follow::NotFinalLink, ignored);
    if (realFrom && realTo && itemType(from) == ItemType::Directory &&
        path::isInside(*realTo, *realFrom)) {
        return makeError(ErrorCode::InvalidArgument, EINVAL, to, verb);
    }
    return std::nullopt;
}

// What stops an item from going from one place to another: the sandbox, a missing source, an
// occupied destination, a folder into itself.
std::optional<Error> transferProblem(const std::string& from, Access sourceAccess,
                                     const std::string& to, const std::string& verb) {
    if (auto refused = sim::fs::refusal(from, sourceAccess, Follow::NotFinalLink, verb)) {
        return refused;
    }
    if (auto refused = sim::fs::refusal(to, Access::Write, Follow::NotFinalLink, verb)) {
        return refused;
    }
    if (!entryExists(from)) {
        return makeError(ErrorCode::NoSuchFile, ENOENT, from, verb);
    }
    return destinationProblem(from, to, verb);
}

// Copies under a temporary name beside the destination and renames it into place, so the
// destination never holds a partial copy. Used by copy and by moves across file systems.
Status copyIntoPlace(const std::string& from, const std::string& to, const std::string& verb) {
    const std::string temporary =
        sim::fs::temporarySiblingName(path::deletingLastComponent(sim::fs::absolutePath(to)));
    std::string failedPath;
    int error = sim::fs::copyTree(from, temporary, failedPath);
    if (error == 0) {
        error = sim::fs::renameNoReplace(temporary, to);
        failedPath = to;
    }
    if (error != 0) {
        std::string ignored;
        sim::fs::removeTree(temporary, ignored);
        return errorFromErrno(error, failedPath == temporary ? to : failedPath, verb);
    }
    return {};
}

Status removeEntry(const std::string& path, const std::string& verb) {
    sim::fs::attributes::forget(path);
    std::string failedPath;
    if (const int error = sim::fs::removeTree(path, failedPath)) {
        return errorFromErrno(error, failedPath, verb);
    }
    sim::fs::hidden_list::forgetRemoved(path);
    return {};
}

Status moveAcrossFileSystems(const std::string& from, const std::string& to,
                             const std::string& verb) {
    if (auto copied = copyIntoPlace(from, to, verb); !copied) {
        return copied;
    }
    sim::fs::hidden_list::carryToMove(from, to);
    return removeEntry(from, verb);
}

}  // namespace

Status copy(const std::string& from, const std::string& to) {
    const std::string verb = "copied";
    if (auto problem = transferProblem(from, Access::Read, to, verb)) {
        return *problem;
    }
    if (auto copied = copyIntoPlace(from, to, verb); !copied) {
        return copied;
    }
    sim::fs::hidden_list::carryToCopy(from, to);
    return {};
}

Status move(const std::string& from, const std::string& to) {
    const std::string verb = "moved";
    if (auto problem = transferProblem(from, Access::Write, to, verb)) {
        return *problem;
    }
    const auto identity = sim::fs::identityAt(from);
    if (!identity) {
        return makeError(ErrorCode::NoSuchFile, ENOENT, from, verb);
    }
    const int error = sim::fs::renameNoReplace(from, to);
    if (error == EXDEV) {
        return moveAcrossFileSystems(from, to, verb);
    }
    if (error != 0) {
        return errorFromErrno(error, error == ENOENT || error == EEXIST ? to : from, verb);
    }
    sim::fs::attributes::followMove(from, to);
    sim::fs::hidden_list::carryToMove(from, to);
    sim::fs::noteMovedItem(*identity, to);
    return {};
}

Status remove(const std::string& path) {
    const std::string verb = "removed";
    if (auto refused = sim::fs::refusal(path, Access::Write, Follow::NotFinalLink, verb)) {
        return *refused;
    }
    if (!entryExists(path)) {
        return makeError(ErrorCode::NoSuchFile, ENOENT, path, verb);
    }
    return removeEntry(path, verb);
}

}  // namespace platform::fs
