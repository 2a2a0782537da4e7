// Independent tool runs side by side. The runs are child processes, so a window of running
// children waited for oldest first needs no thread and no lock of its own.

#include <cstddef>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "platform/runloop.h"
#include "platform/task.h"

namespace platform {
namespace {

TaskResult notStarted() {
    TaskResult result;
    result.launchError = "not started";
    return result;
}

}  // namespace

std::vector<TaskResult> runTasksSideBySide(const std::vector<TaskRequest>& requests,
                                           const TaskOptions& options) {
    std::vector<TaskResult> results(requests.size(), notStarted());
    std::deque<std::pair<std::size_t, std::unique_ptr<Task>>> running;
    std::size_t next = 0;
    bool failed = false;
    const std::size_t limit = processorCount();
    while (next < requests.size() || !running.empty()) {
        while (!failed && next < requests.size() && running.size() < limit) {
            const TaskRequest& request = requests[next];
            running.emplace_back(next++,
                                 Task::launch(request.launchPath, request.arguments, options));
        }
        if (running.empty()) {
            break;
        }
        auto [index, task] = std::move(running.front());
        running.pop_front();
        results[index] = task->waitUntilExit();
        failed = failed || !results[index].succeeded();
    }
    return results;
}

}  // namespace platform
