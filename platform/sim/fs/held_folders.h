#pragma once

// The folders an open ChangeBatch acts in. A command that walks many items of one folder would
// otherwise open and place the folder again for every item, and look at it again to find its
// hidden list and sidecar. Within a batch each folder is opened and placed by the kernel once,
// at its first use, and every later check of an item in it is made on that place and acts
// through that descriptor: a folder on the way that is swapped for a link meanwhile cannot send
// the batch elsewhere, as it cannot send a single operation elsewhere after its check. A held
// folder is used only while its descriptor still leads to that place: one that another program
// moved (out of a grant, say) is looked for again at its path, as outside a batch.

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/sim/value/unique_fd.h"

namespace platform::sim::fs {

struct HeldFolder {
    // Shared with the checked paths that act through it, so a folder let go stays open for an
    // operation still under way.
    std::shared_ptr<const UniqueFd> fd;
    std::string place;  // where the kernel placed the folder when it was opened
    dev_t device = 0;
    ino_t inode = 0;
};

// The folder at an absolute path, held for the open batch on this thread. nullptr outside a
// batch, for a path that leads to no folder, or one the kernel places at no path of this
// process's root or marks as removed: the caller then looks at the disk as it would outside a
// batch. The record is the batch's: valid until the next call, so callers copy what they keep.
const HeldFolder* heldFolder(const std::string& folder);

// The held folder a descriptor path ("/proc/self/fd/N") names, if N is one the batch holds.
const HeldFolder* heldFolderNamedBy(const std::string& descriptorPath);

// An entry of a folder the open batch holds already, for a query that can look at it through
// the folder instead of walking the whole path again. Nothing is opened for it: nullopt outside
// a batch, for a folder not held, and for a path whose last component is no entry's name (".",
// "..", "/") or which ends in a slash (the kernel would follow a final link there).
struct HeldEntry {
    int folderFd;  // the batch's: valid until the next call
    std::string name;
};
std::optional<HeldEntry> heldEntry(const std::string& path);

// Lets every held folder go. Called when the batch ends, and when a folder is removed or an
// item moved in it: a path held until then may lead elsewhere now.
void releaseHeldFolders();

}  // namespace platform::sim::fs
