// dispatchApplyInOrder: dispatchApply whose results are handed on in order while later pieces
// still run. Whichever thread finishes the piece that is next in line runs the thens that are
// ready; the others go back to work meanwhile. Its helpers are the global queue's workers, as
// dispatchApply's are: the call waits for every then, never for a helper, and a helper that
// starts after the last piece was taken leaves at once.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/runloop.h"
#include "platform/sim/runloop/runloop_internal.h"

namespace platform {
namespace {

class InOrder {
  public:
    InOrder(std::size_t count, std::size_t window, const std::function<void(std::size_t)>& block,
            const std::function<void(std::size_t)>& then)
        : count_(count), window_(window), block_(block), then_(then), done_(count, false) {}

    void work() {
        for (std::size_t index = take(); index < count_; index = take()) {
            sim::runGuarded([&] { block_(index); }, "dispatchApplyInOrder");
            finish(index);
        }
    }

    void waitUntilAllHandedOn() {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return handedOn_ == count_ && !handingOn_; });
    }

  private:
    // The next index to run once it is within the window; count_ when none is left.
    std::size_t take() {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return next_ >= count_ || next_ < handedOn_ + window_; });
        return next_ < count_ ? next_++ : count_;
    }

    void finish(std::size_t index) {
        std::unique_lock lock(mutex_);
        done_[index] = true;
        if (handingOn_) {
            return;  // the thread handing on will come to it
        }
        handingOn_ = true;
        while (handedOn_ < count_ && done_[handedOn_]) {
            const std::size_t ready = handedOn_;
            lock.unlock();
            sim::runGuarded([&] { then_(ready); }, "dispatchApplyInOrder");
            lock.lock();
            ++handedOn_;
            room_.notify_all();
        }
        handingOn_ = false;
        room_.notify_all();
    }

    const std::size_t count_;
    const std::size_t window_;
    // Used only for pieces taken below count_, and the call waits until each is handed on.
    const std::function<void(std::size_t)>& block_;
    const std::function<void(std::size_t)>& then_;
    std::mutex mutex_;
    std::condition_variable room_;
    std::vector<bool> done_;
    std::size_t next_ = 0;
    std::size_t handedOn_ = 0;
    bool handingOn_ = false;
};

}  // namespace

void dispatchApplyInOrder(std::size_t count, const std::function<void(std::size_t index)>& block,
                          const std::function<void(std::size_t index)>& then) {
    if (count == 0) {
        return;
    }
    const std::size_t threads = std::min(count, processorCount());
    // Shared with the helpers, which may start after the call has returned.
    auto job = std::make_shared<InOrder>(count, threads, block, then);
    for (std::size_t i = 1; i < threads; ++i) {
        dispatchGlobal([job] { job->work(); });
    }
    job->work();
    job->waitUntilAllHandedOn();
}

}  // namespace platform
