/*
 * Answers and changes whether an entry is hidden, using three signs: a name starting with a dot,
 * the parent folder's ".hidden" list, and a hidden flag attribute on the entry itself. isHidden
 * reports true when any one of them holds. setHidden writes the list when the name can be listed
 * there, and the attribute otherwise.
 */
#include <cerrno>

#include "platform/fs.h"
#include "platform/path.h"
#include "platform/sim/fs/hidden_list.h"
#include "platform/sim/fs/own_attributes.h"
#include "platform/sim/fs/posix.h"
#include "platform/sim/fs/sandbox_check.h"

namespace platform::fs {
namespace {

using sim::fs::Access;
using sim::fs::Follow;

// The list keeps one name per line, so a name holding a newline cannot go in it and is marked with
// the attribute instead.
bool listable(const std::string& name) {
    return name.find('\n') == std::string::npos;
}

}  // namespace

bool isHidden(const std::string& path) {
    if (!entryExists(path)) {
        return false;
    }
    const std::string absolute = sim::fs::absolutePath(path);
    const std::string name = path::lastComponent(absolute);
    // The root has no parent folder to list it in.
    if (name == "/") {
        return false;
    }
    // A dot name counts as hidden whatever the list or the attribute say, so setHidden(false)
    // leaves such an entry hidden.
    if (name.front() == '.') {
        return true;
    }
    if (listable(name) &&
        sim::fs::hidden_list::contains(path::deletingLastComponent(absolute), name)) {
        return true;
    }
    // The attribute is read from the entry itself, not from the item a final link leads to.
    return sim::fs::flagAttribute(path, sim::fs::kHiddenAttribute, Follow::NotFinalLink);
}

Status setHidden(const std::string& path, bool hidden) {
    const std::string verb = "changed";
    const auto checked = sim::fs::checkedPath(path, Access::Write, Follow::NotFinalLink, verb);
    if (!checked) {
        return checked.error();
    }
    // The flag is the entry's own: a link is hidden, never the item it leads to.
    const std::string& entry = checked->path();
    // Once the checked entry cannot be found, ENOENT is reported with the caller's path.
    if (!checked->stat(Follow::NotFinalLink)) {
        return makeError(ErrorCode::NoSuchFile, ENOENT, path, verb);
    }
    const std::string absolute = sim::fs::absolutePath(entry);
    const std::string name = path::lastComponent(absolute);
    const auto flag = sim::fs::kHiddenAttribute;
    int error = 0;
    if (listable(name)) {
        error =
            sim::fs::hidden_list::setListed(path::deletingLastComponent(absolute), name, hidden);
        // When unhiding, a leftover attribute is cleared as well; isHidden reports true while
        // either the list or the attribute marks the entry.
        if (error == 0 && !hidden && sim::fs::flagAttribute(entry, flag, Follow::NotFinalLink)) {
            error = sim::fs::setFlagAttribute(entry, flag, false, Follow::NotFinalLink);
        }
    } else {
        error = sim::fs::setFlagAttribute(entry, flag, hidden, Follow::NotFinalLink);
    }
    if (error != 0) {
        return errorFromErrno(error, path, verb);
    }
    return {};
}

}  // namespace platform::fs
