/*
 * Carries out Finder's copies and moves on disk and lists what a folder shows. copyIntoFolder and
 * moveIntoFolder first ask refuse, which logs a warning and rejects a missing item, a target that
 * is not a folder, or a folder that would end up inside itself. uniqueDestination then picks a
 * path not yet taken. Both return the new path, or an empty string after a refusal or a failed
 * copy or move.
 */
#include "platform/sim/desktop/finder_files.h"

#include <fmt/format.h>

#include "platform/fs.h"
#include "platform/log.h"
#include "platform/path.h"
#include "platform/sandbox.h"

namespace platform::sim {
namespace {

// Finder refuses to put a folder inside itself.
bool wouldContainItself(const std::string& item, const std::string& folder) {
    // Only a directory can contain itself. Both paths are compared with symbolic links resolved,
    // checking whether the target folder lies inside the item.
    return platform::fs::isDirectory(item) &&
           path::isInside(platform::fs::resolvingSymbolicLinks(folder),
                          platform::fs::resolvingSymbolicLinks(item));
}

bool refuse(const std::string& item, const std::string& folder, const char* verb) {
    if (!platform::fs::entryExists(item)) {
        log::warning("Finder: cannot {} {}: it does not exist", verb, item);
        return true;
    }
    if (!platform::fs::isDirectory(folder)) {
        log::warning("Finder: cannot {} {} into {}: no such folder", verb, item, folder);
        return true;
    }
    if (wouldContainItself(item, folder)) {
        log::warning("Finder: cannot {} {} into itself", verb, item);
        return true;
    }
    return false;
}

}  // namespace

// Numbers from 2 upward are tried before the extension until one is free. If "notes.txt" exists,
// "notes 2.txt" is tried next, then "notes 3.txt".
std::string uniqueDestination(const std::string& folder, const std::string& name) {
    auto candidate = path::appendingComponent(folder, name);
    if (!platform::fs::entryExists(candidate)) {
        return candidate;
    }
    const auto base = path::deletingExtension(candidate);
    const auto extension = path::extension(candidate);
    for (int number = 2;; ++number) {
        auto numbered = path::appendingExtension(fmt::format("{} {}", base, number), extension);
        if (!platform::fs::entryExists(numbered)) {
            return numbered;
        }
    }
}

std::string copyIntoFolder(const std::string& item, const std::string& folder) {
    if (refuse(item, folder, "copy")) {
        return {};
    }
    auto destination = uniqueDestination(folder, path::lastComponent(item));
    if (auto status = platform::fs::copy(item, destination); !status) {
        log::warning("Finder: {}", status.error().message);
        return {};
    }
    return destination;
}

std::string moveIntoFolder(const std::string& item, const std::string& folder) {
    if (refuse(item, folder, "move")) {
        return {};
    }
    // Moving an item into the folder it already sits in does nothing and returns its path
    // unchanged, rather than creating a numbered copy.
    if (platform::fs::resolvingSymbolicLinks(path::deletingLastComponent(item)) ==
        platform::fs::resolvingSymbolicLinks(folder)) {
        return item;
    }
    auto destination = uniqueDestination(folder, path::lastComponent(item));
    if (auto status = platform::fs::move(item, destination); !status) {
        log::warning("Finder: {}", status.error().message);
        return {};
    }
    return destination;
}

std::vector<std::string> visibleItems(const std::string& folder, bool showsHidden) {
    auto names = platform::fs::contentsOfDirectory(folder);
    // An unreadable folder yields an empty list.
    if (!names) {
        return {};
    }
    std::vector<std::string> shown;
    for (const auto& name : *names) {
        // Whether an entry is hidden is checked on its full path.
        if (showsHidden || !platform::fs::isHidden(path::appendingComponent(folder, name))) {
            shown.push_back(name);
        }
    }
    return shown;
}

}  // namespace platform::sim
