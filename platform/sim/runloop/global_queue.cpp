#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/runloop.h"
#include "platform/session.h"
#include "platform/sim/runloop/runloop_internal.h"

namespace platform {
namespace {

// A few threads are enough: global work here is file and tool work, not number crunching.
constexpr unsigned kMinimumWorkers = 2;
constexpr unsigned kMaximumWorkers = 4;

class GlobalQueue {
  public:
    void dispatch(Block block) {
        std::lock_guard lock(mutex_);
        if (!started_) {
            startWorkers();
        }
        pending_.push_back(std::move(block));
        available_.notify_one();
    }

    void dropPending() {
        std::lock_guard lock(mutex_);
        pending_.clear();
    }

  private:
    void startWorkers() {
        const unsigned count =
            std::clamp(std::thread::hardware_concurrency(), kMinimumWorkers, kMaximumWorkers);
        for (unsigned i = 0; i < count; ++i) {
            // Detached: the queue lives as long as the process, and exit must not wait for a
            // block that is still running.
            std::thread([this] { work(); }).detach();
        }
        started_ = true;
    }

    void work() {
        for (;;) {
            Block block;
            {
                std::unique_lock lock(mutex_);
                available_.wait(lock, [this] { return !pending_.empty(); });
                block = std::move(pending_.front());
                pending_.pop_front();
            }
            sim::runGuarded(block, "a global queue");
        }
    }

    std::mutex mutex_;
    std::condition_variable available_;
    std::deque<Block> pending_;
    bool started_ = false;
};

GlobalQueue& globalQueue() {
    static auto* queue = new GlobalQueue;
    return *queue;
}

}  // namespace

void dispatchGlobal(Block block) {
    sim::registerRunLoopReset();
    globalQueue().dispatch(std::move(block));
}

void sleepFor(Seconds duration) {
    if (duration.count() <= 0) {
        return;
    }
    Clock& current = clock();
    if (current.isManual()) {
        current.advanceTo(current.now() + duration);
        return;
    }
    std::this_thread::sleep_for(duration);
}

namespace sim {

void dropPendingGlobalWork() {
    globalQueue().dropPending();
}

void registerRunLoopReset() {
    static std::once_flag once;
    std::call_once(once, [] {
        onSessionReset([] {
            resetMainLoop();
            dropPendingGlobalWork();
            setClock(nullptr);
        });
    });
}

}  // namespace sim
}  // namespace platform
