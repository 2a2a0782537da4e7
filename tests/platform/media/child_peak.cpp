/*
 * Forks a child that runs the work and compares its peak resident memory with its resident size
 * just before the work. The child sends the result back as raw bytes over a pipe, and the parent
 * reads it and then waits for the child.
 */
#include "tests/platform/media/child_peak.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace menuvia::testing {
namespace {

long residentKilobytes() {
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    // statm gives sizes in pages, the second being resident pages; with 4096-byte pages, each page
    // counts as 4 kilobytes.
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

std::optional<ChildPeak> peakOfWorkInChild(const std::function<bool()>& work) {
    int channel[2];
    if (::pipe(channel) != 0) {
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const long before = residentKilobytes();
        ChildPeak peak;
        peak.succeeded = work();
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        // On Linux ru_maxrss is already in kilobytes, so both values share a unit; a negative
        // difference is clamped to zero.
        peak.growthKilobytes = std::max(0L, usage.ru_maxrss - before);
        const ssize_t written = ::write(channel[1], &peak, sizeof peak);
        ::_exit(written == sizeof peak ? 0 : 1);
    }
    ::close(channel[1]);
    ChildPeak peak;
    const bool reported = child > 0 && ::read(channel[0], &peak, sizeof peak) == sizeof peak;
    ::close(channel[0]);
    int status = 0;
    if (child > 0) {
        ::waitpid(child, &status, 0);
    }
    return reported ? std::optional(peak) : std::nullopt;
}

}  // namespace menuvia::testing
