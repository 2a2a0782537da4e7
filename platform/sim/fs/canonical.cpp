#include "platform/sim/fs/canonical.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string_view>

#include "platform/path.h"
#include "platform/sim/fs/change_batch.h"
#include "platform/sim/fs/held_folders.h"
#include "platform/sim/value/unique_fd.h"

namespace platform::sim::fs {
namespace {

constexpr int kMaxLinkHops = 40;
// What the kernel appends to the path of an open item that has been removed.
constexpr std::string_view kRemovedMark = " (deleted)";

void pushFront(std::deque<std::string>& pending, const std::string& text) {
    auto parts = path::components(text);
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (*it != "/") {
            pending.push_front(*it);
        }
    }
}

// The kernel's own resolution of a path that exists whole: the item opened, following every
// link, and the path its descriptor is reached by. One walk in the kernel instead of one system
// call per component, each walking from the root again. nullopt (nothing to report) when the
// path does not lead to an item, or the kernel names it by no path of this process's root (an
// item outside it) or by one that is no longer there (an item removed meanwhile, which the
// kernel marks): the walk below then answers.
std::optional<std::string> resolvedByKernel(const std::string& absolute) {
    const UniqueFd item(::open(absolute.c_str(), O_PATH | O_CLOEXEC));
    if (!item) {
        return std::nullopt;
    }
    auto place = whereDescriptorLeads(item.get());
    if (!place || !path::isAbsolute(*place) || place->ends_with(kRemovedMark)) {
        return std::nullopt;
    }
    return place;
}

// Resolves every component of an absolute path; links are followed wherever they are.
std::optional<std::string> resolveAll(const std::string& absolute, int& error) {
    if (auto resolved = resolvedByKernel(absolute)) {
        return resolved;
    }
    std::deque<std::string> pending;
    pushFront(pending, absolute);
    std::string result = "/";
    bool reachedMissing = false;
    int hops = 0;
    while (!pending.empty()) {
        const std::string part = std::move(pending.front());
        pending.pop_front();
        if (part == ".") {
            continue;
        }
        if (part == "..") {
            result = path::deletingLastComponent(result);
            continue;
        }
        const std::string candidate = path::appendingComponent(result, part);
        struct stat entry {};
        if (!reachedMissing) {
            if (::lstat(candidate.c_str(), &entry) != 0) {
                reachedMissing = true;
            } else if (S_ISLNK(entry.st_mode)) {
                const auto target = linkTarget(candidate);
                if (++hops > kMaxLinkHops || !target) {
                    error = ELOOP;
                    return std::nullopt;
                }
                if (path::isAbsolute(*target)) {
                    result = "/";
                }
                pushFront(pending, *target);
                continue;
            }
        }
        result = candidate;
    }
    return result;
}

// In a change batch, an entry of a folder the batch holds is placed in it without walking to the
// folder again; a final link to follow still takes the full resolution.
std::optional<std::string> placedInHeldFolder(const std::string& folder, const std::string& name,
                                              Follow follow) {
    const HeldFolder* held = heldFolder(folder);
    if (held == nullptr) {
        return std::nullopt;
    }
    if (follow == Follow::Links) {
        struct stat entry {};
        const bool found =
            ::fstatat(held->fd->get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
        if (found ? S_ISLNK(entry.st_mode) : errno != ENOENT) {
            return std::nullopt;
        }
    }
    return path::appendingComponent(held->place, name);
}

}  // namespace

std::optional<std::string> canonicalPath(const std::string& pathText, Follow follow, int& error) {
    if (!isUsablePath(pathText)) {
        error = EINVAL;
        return std::nullopt;
    }
    const std::string absolute = absolutePath(pathText);
    const std::string name = path::lastComponent(absolute);
    const bool isEntry = name != "/" && name != "." && name != "..";
    if (isEntry && changeBatchIsOpen()) {
        if (auto placed = placedInHeldFolder(path::deletingLastComponent(absolute), name, follow)) {
            return placed;
        }
    }
    if (follow == Follow::Links || !isEntry) {
        return resolveAll(absolute, error);
    }
    auto folder = resolveAll(path::deletingLastComponent(absolute), error);
    if (!folder) {
        return std::nullopt;
    }
    return path::appendingComponent(*folder, name);
}

}  // namespace platform::sim::fs
