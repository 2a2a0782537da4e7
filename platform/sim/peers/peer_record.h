#pragma once

// What a peer stand-in received, kept where tests read it: one property-list file per peer under
// the session's runtime folder, holding an array of records (dictionaries) in arrival order.

#include <filesystem>
#include <string>

#include "platform/value.h"

namespace platform::sim::peers {

std::filesystem::path recordFile(const std::string& peer);
// Appends one record; the file is replaced atomically.
void appendRecord(const std::string& peer, Value record);
// Every record so far (empty when there is none).
Array readRecords(const std::string& peer);

}  // namespace platform::sim::peers
