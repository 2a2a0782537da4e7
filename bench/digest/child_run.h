#pragma once

// One run of a program in a child process, timed, with the child's own peak memory, so the
// benchmark sees what each program costs and not what the benchmark itself holds.

#include <chrono>
#include <string>
#include <vector>

namespace menuvia::bench {

struct ChildRun {
    bool succeeded = false;
    std::string output;  // standard output (and error output when asked for)
    std::chrono::duration<double> elapsed{};
    std::chrono::duration<double> cpu{};  // user and system time of the child
    long peakResidentKiB = 0;
};

enum class ChildOutput { Standard, StandardAndErrors };

// What the child writes to standard output is kept; with StandardAndErrors its error output is
// kept in the same text too, for programs that report their figures there.
ChildRun runChild(const std::vector<std::string>& arguments,
                  ChildOutput kept = ChildOutput::Standard);

}  // namespace menuvia::bench
