#pragma once

// The session's shared record of where items were last seen, so that a file-reference URL made
// by one program of the session resolves quickly in another. A log under the runtime folder
// ("file-references.log"): one line per sighting, "<device>.<inode> <birth ns> <path>" with the
// path percent-encoded, appended with a single write under the folder's lock; the latest line
// for an item wins. When the log grows past a limit it is rewritten (atomically) with the latest
// line of the most recent items only. A line cut short by a crash is ignored. It is a cache:
// losing it costs searches, never correctness.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace platform::sim::fs {

struct Sighting {
    std::string path;
    std::int64_t birthNs = 0;
};

using IdentityKey = std::pair<std::uint64_t, std::uint64_t>;  // device, inode

std::optional<Sighting> findInSessionIndex(const IdentityKey& key);
void recordInSessionIndex(const IdentityKey& key, const Sighting& sighting);

}  // namespace platform::sim::fs
