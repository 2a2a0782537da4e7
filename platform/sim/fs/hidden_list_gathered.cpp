/*
 * Implements the batch side of the ".hidden" lists. Each thread keeps a GatheredFolders of
 * GatheredList, and gatheredList makes one per folder at that folder's first use in an open batch.
 * A GatheredList reads the list through its held descriptor when it is made, applies edits in
 * memory, and keeps those that changed something. When it is written, it replays them over a fresh
 * read taken under the folder's lock. writeGathered flushes every list through writeAll.
 */
#include "platform/sim/fs/hidden_list_gathered.h"

#include <unistd.h>

#include <cerrno>

#include "platform/path.h"
#include "platform/sim/fs/change_batch.h"
#include "platform/sim/fs/gathered_folders.h"
#include "platform/sim/fs/hidden_list.h"
#include "platform/sim/fs/posix.h"

namespace platform::sim::fs::hidden_list {
namespace {

GatheredFolders<GatheredList>& gathered() {
    thread_local GatheredFolders<GatheredList> state("hidden-items list");
    return state;
}

}  // namespace

ListedNames readList(const std::string& folder, int& error) {
    Data bytes;
    // A ".hidden" that is a symbolic link or no regular file is not read: it is not the
    // platform's to take or change.
    error = readWhole(path::appendingComponent(folder, kFileName), bytes);
    // A folder without a ".hidden" simply has an empty list.
    if (error == ENOENT) {
        error = 0;
    }
    if (error != 0) {
        // On a read error, the list comes back empty; the caller tells it from a truly empty one
        // by error.
        return {};
    }
    return ListedNames(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

int writeList(const std::string& folder, const ListedNames& names) {
    const std::string file = path::appendingComponent(folder, kFileName);
    if (names.isBlank()) {
        // A blank list removes the file, and a file already gone counts as success.
        return ::unlink(file.c_str()) == 0 || errno == ENOENT ? 0 : errno;
    }
    const std::string text = names.text();
    return writeAtomically(file, text.data(), text.size());
}

GatheredList::GatheredList(UniqueFd folder) : folder_(std::move(folder)) {
    // A read error is kept, and every later setListed returns it, just as an edit on disk would
    // fail to read.
    names_ = readList(heldPath(), readError_);
}

std::string GatheredList::heldPath() const {
    return descriptorPath(folder_.get());
}

int GatheredList::setListed(const std::string& name, bool listed) {
    if (readError_ != 0) {
        return readError_;
    }
    if (names_.setListed(name, listed)) {
        // Only edits that changed the in-memory list are kept; write replays them in the order
        // they were made.
        edits_.emplace_back(name, listed);
    }
    return 0;
}

int GatheredList::write() const {
    // A list that was never changed is neither locked nor read again.
    if (edits_.empty()) {
        return 0;
    }
    const std::string folder = heldPath();
    const FolderLock lock(folder);
    int error = 0;
    // The list is read again under the lock, so entries that another program changed since the
    // first read are kept.
    ListedNames current = readList(folder, error);
    if (error != 0) {
        return error;
    }
    bool changed = false;
    for (const auto& [name, listed] : edits_) {
        // setListed comes first in the expression, so each edit is still applied after changed has
        // become true.
        changed = current.setListed(name, listed) || changed;
    }
    return changed ? writeList(folder, current) : 0;
}

GatheredList* gatheredList(const std::string& folder) {
    return gathered().forFolder(folder);
}

void writeGathered() {
    gathered().writeAll();
}

}  // namespace platform::sim::fs::hidden_list
