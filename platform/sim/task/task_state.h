#pragma once

// A started child process and the thread that moves its standard streams.

#include <sys/types.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/sim/value/unique_fd.h"
#include "platform/task.h"

namespace platform {

struct Task::State {
    TaskResult result;
    pid_t pid = 0;
    bool reaped = false;

    // Parent ends of the pipes; invalid when the stream is not connected to a pipe.
    sim::UniqueFd input;
    sim::UniqueFd output;
    sim::UniqueFd error;
    std::string pendingInput;

    std::thread pump;
    std::atomic<bool> childEnded{false};

    ~State();
    // Records the exit status when the child has ended; blocks for it when wait is true.
    void reap(bool wait);
    void finish();  // reaps, then collects the last output
};

namespace sim {

// Starts the child for state (result.launched and launchError tell how it went) and, when any
// stream is a pipe, the pump thread.
void spawnTask(Task::State& state, const std::filesystem::path& program,
               const std::vector<std::string>& arguments, const TaskOptions& options);

// Moves standard input out and standard output and error in until the streams close or, once
// the child has ended, until nothing more is waiting in them (a grandchild that keeps a stream
// open must not hold the caller forever).
void pumpStreams(Task::State& state);

}  // namespace sim
}  // namespace platform
