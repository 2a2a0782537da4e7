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
    if (name == "/") {
        return false;
    }
    if (name.front() == '.') {
        return true;
    }
    if (listable(name) &&
        sim::fs::hidden_list::contains(path::deletingLastComponent(absolute), name)) {
        return true;
    }
    return sim::fs::flagAttribute(path, sim::fs::kHiddenAttribute);
}

Status setHidden(const std::string& path, bool hidden) {
    const std::string verb = "changed";
    if (auto refused = sim::fs::refusal(path, Access::Write, Follow::NotFinalLink, verb)) {
        return *refused;
    }
    if (!entryExists(path)) {
        return makeError(ErrorCode::NoSuchFile, ENOENT, path, verb);
    }
    const std::string absolute = sim::fs::absolutePath(path);
    const std::string name = path::lastComponent(absolute);
    int error = 0;
    if (listable(name)) {
        error =
            sim::fs::hidden_list::setListed(path::deletingLastComponent(absolute), name, hidden);
        if (error == 0 && !hidden && sim::fs::flagAttribute(path, sim::fs::kHiddenAttribute)) {
            error = sim::fs::setFlagAttribute(path, sim::fs::kHiddenAttribute, false);
        }
    } else {
        error = sim::fs::setFlagAttribute(path, sim::fs::kHiddenAttribute, hidden);
    }
    if (error != 0) {
        return errorFromErrno(error, path, verb);
    }
    return {};
}

}  // namespace platform::fs
