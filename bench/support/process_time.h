#pragma once

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace menuvia::bench {

// The processor time all of a process's threads have run so far, from the scheduler's own count
// in nanoseconds (finer than the clock ticks of its status line); negative when it cannot be
// read.
inline double processorSecondsOf(pid_t process) {
    double total = 0;
    bool any = false;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/task", error)) {
        std::ifstream in(task.path() / "schedstat");
        double nanoseconds = 0;
        if (in >> nanoseconds) {
            total += nanoseconds * 1e-9;
            any = true;
        }
    }
    return any ? total : -1;
}

}  // namespace menuvia::bench
