/*
 * Lists folders and creates them. isPlatformEntry marks the names the platform keeps for itself:
 * the hidden list, the attribute sidecar and its own temporary files, so listings never show them.
 * contentsOfDirectory and subpaths check the folder for read access and list it through what the
 * check holds. subpaths then walks down through plain paths, recursing into each child folder.
 * createDirectory either makes one folder or builds each missing component from the root down, and
 * each component gets its own write check.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/fs.h"
#include "platform/path.h"
#include "platform/sim/fs/attribute_store.h"
#include "platform/sim/fs/hidden_list.h"
#include "platform/sim/fs/platform_entries.h"
#include "platform/sim/fs/posix.h"
#include "platform/sim/fs/race_points.h"
#include "platform/sim/fs/sandbox_check.h"

namespace platform::sim::fs {

bool isPlatformEntry(std::string_view name) {
    // Temporary files match only when both the fixed prefix and the .tmp suffix are present, so a
    // name with just one of them is still listed.
    return name == hidden_list::kFileName || name == attributes::kSidecarName ||
           (name.starts_with(".menuvia-") && name.ends_with(".tmp"));
}

}  // namespace platform::sim::fs

namespace platform::fs {
namespace {

using sim::fs::Access;
using sim::fs::Follow;

// The names in a folder, sorted; errno on failure.
int listNames(const std::string& folder, std::vector<std::string>& names, int openFlags = 0) {
    // Platform names are dropped before sorting. std::sort compares bytes, so "B" comes before
    // "a".
    if (const int error = sim::fs::entryNames(folder, names, openFlags)) {
        return error;
    }
    names.erase(std::remove_if(names.begin(), names.end(), sim::fs::isPlatformEntry), names.end());
    std::sort(names.begin(), names.end());
    return 0;
}

// Depth first: each name is added before its contents, with its relative path built by appending
// it to prefix. A child folder that cannot be listed is kept in the output, but its contents are
// skipped without an error.
void collectSubpaths(const std::string& folder, const std::string& prefix,
                     const std::vector<std::string>& names, std::vector<std::string>& out) {
    for (const auto& name : names) {
        const std::string relative = path::appendingComponent(prefix, name);
        out.push_back(relative);
        const std::string child = path::appendingComponent(folder, name);
        std::vector<std::string> childNames;
        if (itemType(child) == ItemType::Directory && listNames(child, childNames) == 0) {
            collectSubpaths(child, relative, childNames, out);
        }
    }
}

Status makeOneDirectory(const std::string& path, bool existingIsFine) {
    const std::string verb = "created";
    const auto checked = sim::fs::checkedPath(path, Access::Write, Follow::NotFinalLink, verb);
    if (!checked) {
        return checked.error();
    }
    // An existing entry counts as success only when existingIsFine and that entry is a folder. The
    // 0777 mode is trimmed by the process umask.
    if (::mkdir(checked->path().c_str(), 0777) == 0 ||
        (existingIsFine && errno == EEXIST && isDirectory(path))) {
        return {};
    }
    return errorFromErrno(errno, path, verb);
}

}  // namespace

Result<std::vector<std::string>> contentsOfDirectory(const std::string& path) {
    const std::string verb = "opened";
    const auto checked = sim::fs::checkedPath(path, Access::Read, Follow::Links, verb);
    if (!checked) {
        return checked.error();
    }
    std::vector<std::string> names;
    if (const int error = listNames(checked->path(), names, checked->openFlags())) {
        return errorFromErrno(error, path, verb);
    }
    return names;
}

Result<std::vector<std::string>> subpaths(const std::string& path) {
    const std::string verb = "opened";
    const auto checked = sim::fs::checkedPath(path, Access::Read, Follow::Links, verb);
    if (!checked) {
        return checked.error();
    }
    // The top folder is checked and listed once, through what the check holds.
    std::vector<std::string> names;
    if (const int error = listNames(checked->path(), names, checked->openFlags())) {
        return errorFromErrno(error, path, verb);
    }
    std::vector<std::string> result;
    collectSubpaths(checked->path(), "", names, result);
    return result;
}

Status createDirectory(const std::string& path, bool withIntermediates) {
    if (!sim::fs::isUsablePath(path)) {
        return sim::fs::unusablePathError(path, "created");
    }
    sim::fs::runBeforeCreateDirectory(path);
    if (!withIntermediates) {
        return makeOneDirectory(path, false);
    }
    // Walks the absolute path from the root. For /a/b/c it tries /a, then /a/b, then /a/b/c, and
    // passes over folders already there.
    std::string partial = "/";
    for (const auto& component : path::components(sim::fs::absolutePath(path))) {
        if (component == "/") {
            continue;
        }
        partial = path::appendingComponent(partial, component);
        if (isDirectory(partial)) {
            continue;
        }
        // A non-folder on the way stops the walk with FileExists. The error names that component,
        // not the requested path.
        if (entryExists(partial)) {
            return makeError(ErrorCode::FileExists, EEXIST, partial, "created");
        }
        if (auto made = makeOneDirectory(partial, true); !made) {
            return made;
        }
    }
    return {};
}

}  // namespace platform::fs
