#pragma once

#include <time.h>

namespace menuvia::bench {

// Processor time of the calling thread: other work on the machine weighs less than in wall
// time.
inline double threadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace menuvia::bench
