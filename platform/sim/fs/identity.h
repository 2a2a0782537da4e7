#pragma once

// Items by identity: the device and inode that name an entry on its volume for as long as it
// exists, plus its birth time where the file system records one, which tells a new item that
// received a recycled inode from the one that had it before.
//
// Finding an item's current path from its identity needs a search, since Linux offers no
// lookup by inode. Three things make it quick and usually certain: every process remembers
// where it last saw each item; the session keeps a shared index of those sightings (under the
// runtime folder), so a reference made by one program is found by another; and when the item is
// not where it was seen, the search walks the folders around that place (each ancestor in turn,
// nearest first, staying on the item's device) and then the home folder, breadth first, up to a
// fixed number of entries. An item moved outside those folders, or beyond that budget, is not
// found.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::sim::fs {

struct Identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t birthNs = 0;  // 0 when unknown
};

// The identity of the entry at path (a symbolic link is itself, not its destination).
std::optional<Identity> identityAt(const std::string& path);
// Same device and inode, and the same birth time when both sides know it.
bool sameItem(const Identity& wanted, const Identity& found);

// Records a sighting in this process and in the session's index.
void rememberItem(const Identity& identity, const std::string& path);
// After the file manager moved an item: updates where it was seen, when it had been seen.
void noteMovedItem(const Identity& identity, const std::string& newPath);
// The item's current path (and records it), or nullopt when it no longer exists or was not
// found. hintPath, when not empty, is another place the item was known at.
std::optional<std::string> locateItem(Identity wanted, const std::string& hintPath);

// The search alone, over the given roots in order.
std::optional<std::string> searchForItem(const Identity& wanted,
                                         const std::vector<std::string>& roots);

}  // namespace platform::sim::fs
