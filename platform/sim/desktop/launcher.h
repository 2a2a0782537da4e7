#pragma once

// Starting an application's program detached from the caller, as the system's launcher does:
// in a session of its own, no child of the caller, with standard input, output and error on
// /dev/null (its log goes to its log file, platform/log.h).

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::sim {

struct LaunchResult {
    pid_t pid = 0;  // 0 when it did not start
    std::string error;
};

// Returns once the program runs (its exec succeeded) or could not be started.
LaunchResult launchDetached(const std::string& executable,
                            const std::vector<std::string>& arguments);

}  // namespace platform::sim
