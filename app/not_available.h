#pragma once

// Commands that this build does not carry out yet say so in the log and do nothing.

#include <string>

#include "platform/log.h"

namespace menuvia {

inline void notAvailableYet(const std::string& command) {
    platform::log::warning("the command {} is not available yet", command);
}

}  // namespace menuvia
