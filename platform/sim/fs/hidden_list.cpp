/*
 * Reads and edits a folder's ".hidden" list. While a ChangeBatch is open on the thread, it works
 * on the batch's gathered copy. Otherwise it reads the file, edits it under the folder's lock, and
 * writes it back. carryToCopy, carryToMove and forgetRemoved use contains and setListed to keep an
 * entry's listing in step with copies, moves and removals.
 */
#include "platform/sim/fs/hidden_list.h"

#include <cerrno>
#include <utility>

#include "platform/path.h"
#include "platform/sim/fs/hidden_list_gathered.h"
#include "platform/sim/fs/posix.h"

namespace platform::sim::fs::hidden_list {
namespace {

// The folder and name an entry is listed under.
std::pair<std::string, std::string> placeOf(const std::string& entryPath) {
    // For example, "/w/a/c" gives the pair {"/w/a", "c"}.
    const std::string absolute = absolutePath(entryPath);
    return {path::deletingLastComponent(absolute), path::lastComponent(absolute)};
}

}  // namespace

bool contains(const std::string& folder, const std::string& name) {
    if (const GatheredList* gathered = gatheredList(folder)) {
        return gathered->contains(name);
    }
    int ignored = 0;
    // A list that cannot be read answers as if the name were not listed.
    return readList(folder, ignored).contains(name);
}

int setListed(const std::string& folder, const std::string& name, bool listed) {
    // This check comes before the batch branch, so both paths refuse such a name with EINVAL.
    if (name.find('\n') != std::string::npos) {
        return EINVAL;
    }
    if (GatheredList* gathered = gatheredList(folder)) {
        return gathered->setListed(name, listed);
    }
    // The lock is held across the read, the edit and the write, so two editors of one folder
    // cannot overwrite each other's change.
    const FolderLock lock(folder);
    int error = 0;
    auto names = readList(folder, error);
    if (error != 0) {
        return error;
    }
    // The file is only written when the edit changed the list.
    return names.setListed(name, listed) ? writeList(folder, names) : 0;
}

void carryToCopy(const std::string& from, const std::string& to) {
    const auto [fromFolder, fromName] = placeOf(from);
    if (contains(fromFolder, fromName)) {
        const auto [toFolder, toName] = placeOf(to);
        setListed(toFolder, toName, true);
    }
}

void carryToMove(const std::string& from, const std::string& to) {
    const auto [fromFolder, fromName] = placeOf(from);
    if (contains(fromFolder, fromName)) {
        // The old entry is unlisted before the new one is listed, so a move within one folder ends
        // with only the new name listed.
        setListed(fromFolder, fromName, false);
        const auto [toFolder, toName] = placeOf(to);
        setListed(toFolder, toName, true);
    }
}

void forgetRemoved(const std::string& entryPath) {
    const auto [folder, name] = placeOf(entryPath);
    // Checking first skips the lock and the write when the name was not listed.
    if (contains(folder, name)) {
        setListed(folder, name, false);
    }
}

}  // namespace platform::sim::fs::hidden_list
