#pragma once

// The system alert volume, which the pop-up trigger turns down while it clicks into Finder so
// that Finder's beep stays silent, and restores afterwards.

#include <cstdint>

namespace menuvia {

// 0 to 1; NaN (after a log line) when the volume cannot be read.
float alertVolume();

// The platform's status (0: set). Callers do not act on a failure.
std::int32_t setAlertVolume(float volume);

}  // namespace menuvia
