#pragma once

// The attribute sidecars of a ChangeBatch: while one is open on a thread, each folder's sidecar
// is read at its first use, edited in memory, and written once when the batch ends, as the
// ".hidden" lists are. The folder is held open from the first use, so the sidecar written is
// the one read even when the folder was named through a descriptor that has been closed since.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sim/value/unique_fd.h"
#include "platform/value.h"

namespace platform::sim::fs::sidecar {

// The sidecar file of a folder.
std::string sidecarIn(const std::string& folder);
// Its contents, a dictionary (empty when there is none or it cannot be read).
Value readSidecar(const std::string& file);
// Contents left empty remove the file. 0 or the errno value.
int writeSidecar(const std::string& file, const Value& contents);

class GatheredSidecar {
  public:
    explicit GatheredSidecar(UniqueFd folder);

    const Value& contents() const { return contents_; }
    // Runs change on the contents; when it says it changed something, the record under key
    // as it is afterwards (or its absence) is kept for the write. change touches no other
    // record.
    template <typename Change>
    void edit(const std::string& key, Change&& change) {
        if (change(contents_)) {
            remember(key);
        }
    }
    // Writes the edits over the sidecar as it is now on disk, under the folder's lock, so that
    // what another program changed meanwhile stays. 0 or the errno value.
    int write() const;
    // The folder as held: "/proc/self/fd/N".
    std::string heldPath() const;

  private:
    void remember(const std::string& key);

    UniqueFd folder_;
    Value contents_;
    std::vector<std::pair<std::string, std::optional<Value>>> edits_;  // in the order made
};

// The gathered sidecar of folder, or nullptr when no batch is open on this thread (or the
// folder cannot be opened, which the edit on disk then reports).
GatheredSidecar* gatheredSidecar(const std::string& folder);
// Writes every sidecar the batch edited and forgets them; failures are logged.
void writeGathered();

}  // namespace platform::sim::fs::sidecar
