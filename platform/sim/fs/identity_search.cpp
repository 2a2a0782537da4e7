/*
 * Searches folder trees breadth first for the entry whose device, inode and birth time match a
 * wanted Identity. One Search serves every root handed to searchForItem, so the roots share its
 * entry budget and its visited set. A folder covered under an earlier root is not walked again,
 * and the whole search stops after kEntryBudget entries. Folders are only queued when lstat finds
 * them on the wanted device.
 */
#include <dirent.h>
#include <sys/stat.h>

#include <deque>
#include <set>
#include <utility>

#include "platform/path.h"
#include "platform/sim/fs/identity.h"

namespace platform::sim::fs {
namespace {

// How many folder entries one search may look at before it gives up.
constexpr long kEntryBudget = 200000;

using FolderKey = std::pair<std::uint64_t, std::uint64_t>;

class Search {
  public:
    explicit Search(const Identity& wanted) : wanted_(wanted) {}

    std::optional<std::string> from(const std::string& root) {
        std::deque<std::string> folders;
        enqueueFolder(root, folders);
        // The budget is shared across roots: once it runs out, later roots are queued but never
        // scanned.
        while (!folders.empty() && budget_ > 0) {
            const std::string folder = std::move(folders.front());
            folders.pop_front();
            if (auto found = scan(folder, folders)) {
                return found;
            }
        }
        return std::nullopt;
    }

  private:
    // Queues a folder on the item's device that no earlier root has covered.
    void enqueueFolder(const std::string& folder, std::deque<std::string>& folders) {
        struct stat entry {};
        // lstat does not follow links, so a link to a folder is never entered; folders on other
        // devices are skipped, since the item cannot be on them.
        if (::lstat(folder.c_str(), &entry) != 0 || !S_ISDIR(entry.st_mode) ||
            entry.st_dev != wanted_.device) {
            return;
        }
        // Folders are keyed by device and inode, so one reached again through another root or path
        // is scanned only once.
        if (visited_.insert({entry.st_dev, entry.st_ino}).second) {
            folders.push_back(folder);
        }
    }

    std::optional<std::string> scan(const std::string& folder, std::deque<std::string>& folders) {
        DIR* stream = ::opendir(folder.c_str());
        if (stream == nullptr) {
            return std::nullopt;
        }
        std::optional<std::string> found;
        while (const dirent* entry = ::readdir(stream)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") {
                continue;
            }
            const std::string child = path::appendingComponent(folder, name);
            // The inode in the entry is a cheap first filter; matches then compares device and
            // birth time, so that a recycled inode is not taken for the item.
            if (entry->d_ino == wanted_.inode && matches(child)) {
                found = child;
                break;
            }
            // A DT_UNKNOWN entry is offered too, because some file systems do not fill in d_type;
            // the lstat in enqueueFolder decides whether it is a folder.
            if (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN) {
                enqueueFolder(child, folders);
            }
            // Each entry looked at costs one unit of the budget, except "." and ".." and a match.
            if (--budget_ <= 0) {
                break;
            }
        }
        ::closedir(stream);
        return found;
    }

    bool matches(const std::string& candidate) const {
        const auto identity = identityAt(candidate);
        return identity && sameItem(wanted_, *identity);
    }

    Identity wanted_;
    long budget_ = kEntryBudget;
    std::set<FolderKey> visited_;
};

}  // namespace

std::optional<std::string> searchForItem(const Identity& wanted,
                                         const std::vector<std::string>& roots) {
    Search search(wanted);
    for (const auto& root : roots) {
        if (auto found = search.from(root)) {
            return found;
        }
    }
    return std::nullopt;
}

}  // namespace platform::sim::fs
