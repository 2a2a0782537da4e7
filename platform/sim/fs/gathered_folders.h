#pragma once

// The per-folder records a ChangeBatch gathers (hidden lists, attribute sidecars): each folder's
// record is made at its first use with the folder held open, found again by the folder's
// identity, and written when the batch ends, or earlier when too many folders are held.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <compare>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/log.h"
#include "platform/sim/fs/change_batch.h"
#include "platform/sim/fs/held_folders.h"
#include "platform/sim/fs/posix.h"
#include "platform/sim/value/unique_fd.h"

namespace platform::sim::fs {

// Where a held folder (named by its descriptor) is now, for the log.
inline std::string currentPathOfHeldFolder(const std::string& heldPath) {
    return linkTarget(heldPath).value_or(heldPath);
}

// Record: made from the held folder (explicit Record(UniqueFd)), with heldPath() and write()
// (0 or the errno value).
template <typename Record>
class GatheredFolders {
  public:
    // what names the record in the log ("hidden-items list").
    explicit GatheredFolders(const char* what) : what_(what) {}

    // The folder's record in the open batch; nullptr outside a batch or when the folder cannot
    // be opened.
    Record* forFolder(const std::string& folder) {
        if (!changeBatchIsOpen()) {
            return nullptr;
        }
        // A folder the batch holds is known without looking at it; another already gathered is
        // found without opening it again; a new one is identified by what was opened, whatever
        // has come to stand at the path since the lookup.
        if (const HeldFolder* held = heldFolderNamedBy(folder)) {
            if (const auto found = byFolder_.find({held->device, held->inode});
                found != byFolder_.end()) {
                return found->second;
            }
        }
        struct stat status {};
        if (::stat(folder.c_str(), &status) == 0) {
            if (const auto found = byFolder_.find({status.st_dev, status.st_ino});
                found != byFolder_.end()) {
                return found->second;
            }
        }
        UniqueFd held(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!held || ::fstat(held.get(), &status) != 0) {
            return nullptr;
        }
        const Identity identity{status.st_dev, status.st_ino};
        if (const auto found = byFolder_.find(identity); found != byFolder_.end()) {
            return found->second;
        }
        if (records_.size() >= kMostHeldFolders) {
            writeAll();
        }
        auto& record = records_.emplace_back(std::make_unique<Record>(std::move(held)));
        byFolder_.emplace(identity, record.get());
        return record.get();
    }

    // Writes every record gathered so far and lets their folders go.
    void writeAll() {
        const auto records = std::move(records_);
        records_.clear();
        byFolder_.clear();
        for (const auto& record : records) {
            // A folder removed since has taken its record along.
            if (const int error = record->write(); error != 0 && error != ENOENT) {
                log::error("cannot write the {} of {}: {}", what_,
                           currentPathOfHeldFolder(record->heldPath()), std::strerror(error));
            }
        }
    }

  private:
    // Each record holds its folder open; past this many folders the records gathered so far
    // are written, so that a batch over many folders never runs out of descriptors.
    static constexpr std::size_t kMostHeldFolders = 64;

    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        auto operator<=>(const Identity&) const = default;
    };

    const char* what_;
    std::map<Identity, Record*> byFolder_;
    std::vector<std::unique_ptr<Record>> records_;  // in the order first used
};

}  // namespace platform::sim::fs
