#pragma once

// Every text the say stand-in spoke (or wrote to a sound file) is noted in the session's
// spoken-text log, one record per utterance, so tests of any process can see what was said.
// Read it with platform::sim::readRecords.

#include <filesystem>

#include "platform/locations.h"

namespace platform::sim {

inline std::filesystem::path spokenTextLogFile() {
    return locations::runtimeRoot() / "say.log";
}

}  // namespace platform::sim
