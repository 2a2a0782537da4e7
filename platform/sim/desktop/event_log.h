#pragma once

// The events programs posted to the session, oldest first. They lie in a file of their own
// beside the session's state: recording one appends a short frame to it. Kept in the state file,
// the latest few hundred of them were read, compared and written back by every transaction of
// every process, which made each transaction several times dearer than its own work.
//
// Used inside a session transaction only (state_store.h): the session lock guards this file too.

#include <cstddef>
#include <filesystem>
#include <vector>

#include "platform/sim/desktop/session_state.h"

namespace platform::sim {

// Only the latest records count; older ones are dropped as the file is cut back.
inline constexpr std::size_t kEventRecordsKept = 256;

void appendEventRecords(const std::filesystem::path& stateFolder,
                        const std::vector<EventRecord>& records);
// The latest records, oldest first. A damaged part is logged, left out and removed from the file.
std::vector<EventRecord> readEventRecords(const std::filesystem::path& stateFolder);
void clearEventRecords(const std::filesystem::path& stateFolder);

}  // namespace platform::sim
