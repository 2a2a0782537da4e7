/*
 * Finds a file system item again by its device and inode after it may have moved, and remembers
 * where it was last seen. Sightings sit in a per-process map keyed by device and inode, which is
 * cleared on each session reset and mirrored into the session index whenever a sighting changes.
 * locateItem tries this process's memory, then the session index, then the caller's hint, and only
 * then searches the folders above every path it tried plus the home folder. Each confirmed match
 * is remembered, so the next lookup can stop at the first step.
 */
#include <algorithm>
#include <map>
#include <mutex>

#include "platform/locations.h"
#include "platform/path.h"
#include "platform/session.h"
#include "platform/sim/fs/identity.h"
#include "platform/sim/fs/posix.h"
#include "platform/sim/fs/session_index.h"

namespace platform::sim::fs {
namespace {

// Sightings of this process.
struct Memory {
    std::mutex mutex;
    std::map<IdentityKey, Sighting> sightings;
};

Memory& memory() {
    // Allocated once and never deleted, so the pointer captured by the reset callback stays valid
    // for the life of the process.
    static Memory& instance = *[] {
        auto* created = new Memory;
        onSessionReset([created] {
            std::lock_guard lock(created->mutex);
            created->sightings.clear();
        });
        return created;
    }();
    return instance;
}

std::optional<Sighting> rememberedInProcess(const IdentityKey& key) {
    auto& m = memory();
    std::lock_guard lock(m.mutex);
    const auto found = m.sightings.find(key);
    return found == m.sightings.end() ? std::nullopt : std::optional(found->second);
}

// The places to look first and the folders to search around them.
std::vector<std::string> searchRoots(const std::vector<std::string>& knownPaths) {
    std::vector<std::string> roots;
    auto add = [&roots](const std::string& folder) {
        if (std::find(roots.begin(), roots.end(), folder) == roots.end()) {
            roots.push_back(folder);
        }
    };
    for (const auto& known : knownPaths) {
        // Adds every ancestor of each tried path, stopping before the root; a relative folder ends
        // the walk.
        for (std::string folder = path::deletingLastComponent(known);
             path::isAbsolute(folder) && folder != "/";
             folder = path::deletingLastComponent(folder)) {
            add(folder);
        }
    }
    add(locations::home().string());
    return roots;
}

}  // namespace

std::optional<Identity> identityAt(const std::string& path) {
    const auto stat = statItem(path, Follow::NotFinalLink);
    if (!stat) {
        return std::nullopt;
    }
    return Identity{stat->device, stat->inode, stat->birthNs};
}

// A birth time of zero on either side counts as unknown and is not compared: {dev 5, ino 9, birth
// 0} matches {5, 9, 300}, but {5, 9, 100} does not match {5, 9, 200}, an inode reused by a new
// item.
bool sameItem(const Identity& wanted, const Identity& found) {
    return wanted.device == found.device && wanted.inode == found.inode &&
           (wanted.birthNs == 0 || found.birthNs == 0 || wanted.birthNs == found.birthNs);
}

void rememberItem(const Identity& identity, const std::string& pathText) {
    const IdentityKey key{identity.device, identity.inode};
    const Sighting sighting{absolutePath(pathText), identity.birthNs};
    {
        auto& m = memory();
        std::lock_guard lock(m.mutex);
        // operator[] inserts an empty sighting for a new key, which then differs from the incoming
        // one and is overwritten; an unchanged sighting returns early, so the session index is
        // written only on a change.
        auto& known = m.sightings[key];
        if (known.path == sighting.path && known.birthNs == sighting.birthNs) {
            return;
        }
        known = sighting;
    }
    recordInSessionIndex(key, sighting);
}

void noteMovedItem(const Identity& identity, const std::string& newPath) {
    const IdentityKey key{identity.device, identity.inode};
    // Only an item already tracked in memory or in the session index is updated; moving an item
    // never remembered records nothing.
    if (rememberedInProcess(key) || findInSessionIndex(key)) {
        rememberItem(identity, newPath);
    }
}

std::optional<std::string> locateItem(Identity wanted, const std::string& hintPath) {
    const IdentityKey key{wanted.device, wanted.inode};
    std::vector<std::string> knownPaths;
    auto isThere = [&wanted, &knownPaths](const std::string& known) {
        knownPaths.push_back(known);
        const auto found = identityAt(known);
        if (found && sameItem(wanted, *found)) {
            rememberItem(*found, known);
            return true;
        }
        return false;
    };
    // Cheapest first: this process's memory, the session's index, the caller's hint.
    for (int source = 0; source < 2; ++source) {
        const auto sighting = source == 0 ? rememberedInProcess(key) : findInSessionIndex(key);
        if (!sighting) {
            continue;
        }
        // Adopting the remembered birth time lets the following comparisons tell a reused inode
        // from the same item.
        if (wanted.birthNs == 0) {
            wanted.birthNs = sighting->birthNs;
        }
        if (isThere(sighting->path)) {
            return sighting->path;
        }
    }
    if (!hintPath.empty() && isThere(absolutePath(hintPath))) {
        return absolutePath(hintPath);
    }
    // The ancestors of every path that was tried but did not hold the item become the search
    // roots.
    auto found = searchForItem(wanted, searchRoots(knownPaths));
    if (const auto identity = found ? identityAt(*found) : std::nullopt) {
        rememberItem(*identity, *found);
    }
    return found;
}

}  // namespace platform::sim::fs
