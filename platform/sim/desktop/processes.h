#pragma once

// Facts about processes of this machine, read from /proc.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace platform::sim {

// The start time (clock ticks after boot) of a live process; nothing for one that has ended
// (also one that has ended but not been reaped yet).
std::optional<std::int64_t> processStartTime(pid_t pid);

// Whether the process that had this start time still runs; a start time of 0 stands for an
// application without a process, which always runs.
bool processIsAlive(std::int32_t pid, std::int64_t startTime);

std::filesystem::path currentExecutablePath();

}  // namespace platform::sim
