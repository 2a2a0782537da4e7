#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "platform/fs.h"
#include "platform/path.h"
#include "platform/sim/fs/attribute_store.h"
#include "platform/sim/fs/canonical.h"
#include "platform/sim/fs/held_folders.h"
#include "platform/sim/fs/hidden_list.h"
#include "platform/sim/fs/identity.h"
#include "platform/sim/fs/posix.h"
#include "platform/sim/fs/race_points.h"
#include "platform/sim/fs/sandbox_check.h"
#include "platform/sim/fs/tree.h"

namespace platform::fs {
namespace {

using sim::fs::Access;
using sim::fs::CheckedPath;
using sim::fs::Follow;

// Both ends of a copy or move, each held as its check found it; every step acts through these.
struct Transfer {
    CheckedPath from;
    CheckedPath to;
};

bool entryStandsAt(const CheckedPath& checked) {
    return checked.stat(Follow::NotFinalLink).has_value();
}

// A folder cannot go inside itself.
std::optional<Error> intoItself(const std::string& from, const std::string& to,
                                const std::string& verb) {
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
// occupied destination, a folder into itself. Otherwise both places, held.
Result<Transfer> checkedTransfer(const std::string& from, Access sourceAccess,
                                 const std::string& to, const std::string& verb) {
    auto checkedFrom = sim::fs::checkedPath(from, sourceAccess, Follow::NotFinalLink, verb);
    if (!checkedFrom) {
        return checkedFrom.error();
    }
    auto checkedTo = sim::fs::checkedPath(to, Access::Write, Follow::NotFinalLink, verb);
    if (!checkedTo) {
        return checkedTo.error();
    }
    if (!entryStandsAt(*checkedFrom)) {
        return makeError(ErrorCode::NoSuchFile, ENOENT, from, verb);
    }
    if (entryStandsAt(*checkedTo)) {
        return makeError(ErrorCode::FileExists, EEXIST, to, verb);
    }
    if (auto problem = intoItself(from, to, verb)) {
        return *problem;
    }
    return Transfer{std::move(*checkedFrom), std::move(*checkedTo)};
}

// Copies under a temporary name beside the destination and renames it into place, so the
// destination never holds a partial copy. Used by copy and by moves across file systems.
Status copyIntoPlace(const Transfer& transfer, const std::string& from, const std::string& to,
                     const std::string& verb) {
    const std::string temporary = sim::fs::temporarySiblingName(
        path::deletingLastComponent(sim::fs::absolutePath(transfer.to.path())));
    std::string failedPath;
    if (const int error = sim::fs::copyTree(transfer.from.path(), temporary, failedPath)) {
        std::string ignored;
        sim::fs::removeTree(temporary, ignored);
        return errorFromErrno(error, transfer.from.shown(failedPath, from), verb);
    }
    if (const int error = sim::fs::renameNoReplace(temporary, transfer.to.path())) {
        std::string ignored;
        sim::fs::removeTree(temporary, ignored);
        return errorFromErrno(error, to, verb);
    }
    return {};
}

Status removeEntry(const CheckedPath& checked, const std::string& path, const std::string& verb) {
    sim::fs::attributes::forget(checked.path());
    std::string failedPath;
    if (const int error = sim::fs::removeTree(checked.path(), failedPath)) {
        return errorFromErrno(error, checked.shown(failedPath, path), verb);
    }
    sim::fs::hidden_list::forgetRemoved(checked.path());
    return {};
}

// The same for an entry just looked at: its type is not asked again.
Status removeEntry(const CheckedPath& checked, const std::string& path, const std::string& verb,
                   mode_t type) {
    sim::fs::attributes::forget(checked.path(), type);
    std::string failedPath;
    if (const int error = sim::fs::removeTree(checked.path(), type, failedPath)) {
        return errorFromErrno(error, checked.shown(failedPath, path), verb);
    }
    sim::fs::hidden_list::forgetRemoved(checked.path());
    return {};
}

Status moveAcrossFileSystems(const Transfer& transfer, const std::string& from,
                             const std::string& to, const std::string& verb) {
    if (auto copied = copyIntoPlace(transfer, from, to, verb); !copied) {
        return copied;
    }
    sim::fs::hidden_list::carryToMove(transfer.from.path(), transfer.to.path());
    return removeEntry(transfer.from, from, verb);
}

}  // namespace

Status copy(const std::string& from, const std::string& to) {
    const std::string verb = "copied";
    const auto transfer = checkedTransfer(from, Access::Read, to, verb);
    if (!transfer) {
        return transfer.error();
    }
    if (auto copied = copyIntoPlace(*transfer, from, to, verb); !copied) {
        return copied;
    }
    sim::fs::hidden_list::carryToCopy(transfer->from.path(), transfer->to.path());
    return {};
}

Status move(const std::string& from, const std::string& to) {
    const std::string verb = "moved";
    const auto transfer = checkedTransfer(from, Access::Write, to, verb);
    if (!transfer) {
        return transfer.error();
    }
    const std::string& heldFrom = transfer->from.path();
    const std::string& heldTo = transfer->to.path();
    const auto identity = sim::fs::identityAt(heldFrom);
    if (!identity) {
        return makeError(ErrorCode::NoSuchFile, ENOENT, from, verb);
    }
    const int error = sim::fs::renameNoReplace(heldFrom, heldTo);
    if (error == 0 || error == EXDEV) {
        // A folder moved away may have been on the way to a folder a batch holds.
        sim::fs::releaseHeldFolders();
    }
    if (error == EXDEV) {
        return moveAcrossFileSystems(*transfer, from, to, verb);
    }
    if (error != 0) {
        return errorFromErrno(error, error == ENOENT || error == EEXIST ? to : from, verb);
    }
    sim::fs::attributes::followMove(heldFrom, heldTo);
    sim::fs::hidden_list::carryToMove(heldFrom, heldTo);
    sim::fs::noteMovedItem(*identity, to);
    return {};
}

Status remove(const std::string& path) {
    const std::string verb = "removed";
    const auto checked = sim::fs::checkedPath(path, Access::Write, Follow::NotFinalLink, verb);
    if (!checked) {
        return checked.error();
    }
    const auto entry = checked->stat(Follow::NotFinalLink);
    if (!entry) {
        return makeError(ErrorCode::NoSuchFile, ENOENT, path, verb);
    }
    sim::fs::runBeforeRemove(path);
    auto removed = removeEntry(*checked, path, verb, entry->mode);
    if (S_ISDIR(entry->mode)) {
        // A folder a batch holds may have been this one or inside it.
        sim::fs::releaseHeldFolders();
    }
    return removed;
}

}  // namespace platform::fs
