// Replacing an item by another in one step: the two entries swap places (renameat2 with
// RENAME_EXCHANGE), so the destination is never empty and never lost when the swap fails; the
// old item, now at the source's place, is removed afterwards.

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>

#include <cerrno>

#include "platform/fs.h"
#include "platform/sim/fs/attribute_store.h"
#include "platform/sim/fs/held_folders.h"
#include "platform/sim/fs/hidden_list.h"
#include "platform/sim/fs/identity.h"
#include "platform/sim/fs/posix.h"
#include "platform/sim/fs/sandbox_check.h"

namespace platform::fs {
namespace {

using sim::fs::Access;
using sim::fs::Follow;

int exchangeEntries(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
        return 0;
    }
    return errno;
}

}  // namespace

Status replace(const std::string& from, const std::string& to) {
    const std::string verb = "moved";
    const auto checkedFrom = sim::fs::checkedPath(from, Access::Write, Follow::NotFinalLink, verb);
    if (!checkedFrom) {
        return checkedFrom.error();
    }
    const auto checkedTo = sim::fs::checkedPath(to, Access::Write, Follow::NotFinalLink, verb);
    if (!checkedTo) {
        return checkedTo.error();
    }
    // Both entries are reached through the folders their checks held from here on.
    const std::string& heldFrom = checkedFrom->path();
    const std::string& heldTo = checkedTo->path();
    if (!sim::fs::statItem(heldFrom, Follow::NotFinalLink)) {
        return makeError(ErrorCode::NoSuchFile, ENOENT, from, verb);
    }
    if (!sim::fs::statItem(heldTo, Follow::NotFinalLink)) {
        return move(from, to);
    }
    const auto identity = sim::fs::identityAt(heldFrom);
    if (!identity) {
        return makeError(ErrorCode::NoSuchFile, ENOENT, from, verb);
    }
    if (const int error = exchangeEntries(heldFrom, heldTo)) {
        return errorFromErrno(error, to, verb);
    }
    sim::fs::releaseHeldFolders();
    // The new item stands at to: its attributes and hidden flag come along, the old item's
    // listing goes with it.
    sim::fs::attributes::followMove(heldFrom, heldTo);
    sim::fs::hidden_list::forgetRemoved(heldTo);
    sim::fs::hidden_list::carryToMove(heldFrom, heldTo);
    sim::fs::noteMovedItem(*identity, to);
    // The replace is done: a part of the old item that resists removal is left where the new
    // one was, for the caller's clean-up to find.
    (void)remove(from);
    return {};
}

}  // namespace platform::fs
