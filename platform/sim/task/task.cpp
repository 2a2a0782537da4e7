/*
 * Every Task call works on one heap-allocated State. launch spawns into it, isRunning polls with a
 * non-blocking reap, and waitUntilExit reaps blocking and then joins the pump. A Task destroyed
 * while its launched tool is still unreaped hands its state to the orphan collector rather than
 * waiting for the tool.
 */
#include "platform/task.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>

#include "platform/sim/task/orphan_tasks.h"
#include "platform/sim/task/task_state.h"

namespace platform {

Task::State::~State() {
    if (pump.joinable()) {
        pump.join();
    }
}

void Task::State::reap(bool wait) {
    if (reaped || pid <= 0) {
        return;
    }
    int status = 0;
    pid_t done = 0;
    do {
        done = ::waitpid(pid, &status, wait ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    // waitpid returns 0 only under WNOHANG while the child still runs. A failure other than EINTR,
    // such as the child having been collected elsewhere, counts as ended with exit status -1.
    if (done == 0) {
        return;  // still running
    }
    reaped = true;
    // childEnded tells the pump to read what is waiting one last time and stop.
    childEnded = true;
    if (done < 0) {
        result.exitStatus = -1;  // reaped elsewhere; how it ended is unknown
    } else if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
}

// Reaping comes first so that the pump, seeing childEnded, stops after its last read even if a
// grandchild keeps a pipe open.
void Task::State::finish() {
    reap(true);
    if (pump.joinable()) {
        pump.join();
    }
}

Task::Task(std::unique_ptr<State> state) : state_(std::move(state)) {}

Task::~Task() {
    if (state_ && state_->result.launched && !state_->reaped) {
        sim::adoptOrphanTask(std::move(state_));  // the tool runs on until it or the session ends
    }
}

std::unique_ptr<Task> Task::launch(std::string_view launchPath,
                                   const std::vector<std::string>& arguments,
                                   const TaskOptions& options) {
    auto state = std::make_unique<State>();
    sim::spawnTask(*state, resolveToolPath(launchPath), arguments, options);
    return std::unique_ptr<Task>(new Task(std::move(state)));
}

bool Task::launched() const {
    return state_->result.launched;
}

pid_t Task::processIdentifier() const {
    return state_->pid;
}

bool Task::isRunning() {
    state_->reap(false);
    return state_->result.launched && !state_->reaped;
}

const TaskResult& Task::waitUntilExit() {
    state_->finish();
    return state_->result;
}

void Task::terminate() {
    if (state_->result.launched && !state_->reaped) {
        ::kill(state_->pid, SIGTERM);
    }
}

TaskResult runTask(std::string_view launchPath, const std::vector<std::string>& arguments,
                   const TaskOptions& options) {
    auto task = Task::launch(launchPath, arguments, options);
    return task->waitUntilExit();
}

}  // namespace platform
