// dispatchApply: the pieces of one job on the global queue's workers and the calling thread.
// The caller takes pieces too and waits only for pieces that have started, so a call never waits
// for workers that are busy with other work (or for a worker at all, when it runs on one), and
// no piece runs after it returns: a helper that starts late finds nothing left to take.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/runloop.h"
#include "platform/sim/runloop/runloop_internal.h"

namespace platform {
namespace {

// Shared with the helpers, which may start after the call has returned.
class ApplyJob {
  public:
    ApplyJob(std::size_t count, const std::function<void(std::size_t index)>& block)
        : count_(count), block_(&block) {}

    // Runs pieces until none is left to take.
    void takePieces() {
        for (std::size_t index = next_++; index < count_; index = next_++) {
            sim::runGuarded([this, index] { (*block_)(index); }, "dispatchApply");
            if (++finished_ == count_) {
                std::lock_guard lock(mutex_);
                allFinished_.notify_all();
            }
        }
    }

    void waitUntilAllFinished() {
        std::unique_lock lock(mutex_);
        allFinished_.wait(lock, [this] { return finished_.load() == count_; });
    }

  private:
    const std::size_t count_;
    // Used only for a piece taken below count_, and the call waits for every such piece.
    const std::function<void(std::size_t)>* block_;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> finished_{0};
    std::mutex mutex_;
    std::condition_variable allFinished_;
};

}  // namespace

void dispatchApply(std::size_t count, const std::function<void(std::size_t index)>& block) {
    if (count == 0) {
        return;
    }
    auto job = std::make_shared<ApplyJob>(count, block);
    const std::size_t helpers = std::min(count, processorCount()) - 1;
    for (std::size_t i = 0; i < helpers; ++i) {
        dispatchGlobal([job] { job->takePieces(); });
    }
    job->takePieces();
    job->waitUntilAllFinished();
}

}  // namespace platform
