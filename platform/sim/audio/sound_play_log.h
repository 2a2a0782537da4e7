#pragma once

#include <string>

namespace platform::sim {

// Notes a play of the named sound in the process's list and in the session's sound log.
void recordPlay(const std::string& name);

}  // namespace platform::sim
