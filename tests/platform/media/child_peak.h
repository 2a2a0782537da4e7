#pragma once

// How much memory a piece of work takes at its peak, measured in a child process of its own so
// that nothing the test process holds or frees counts.

#include <functional>
#include <optional>

namespace menuvia::testing {

struct ChildPeak {
    bool succeeded = false;
    long growthKilobytes = 0;  // the child's peak resident memory above what it started with
};

// Runs work in a forked child; nothing when the child could not report (it crashed).
std::optional<ChildPeak> peakOfWorkInChild(const std::function<bool()>& work);

}  // namespace menuvia::testing
