#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "platform/runloop.h"
#include "platform/session.h"
#include "platform/sim/runloop/runloop_internal.h"

namespace platform {
namespace {

// Two at least, so that one long block does not hold up everything else on one processor.
constexpr std::size_t kMinimumWorkers = 2;
// How long the end of the process waits for blocks that are running; one that takes longer is
// left to the exit rather than holding it up for good.
constexpr std::chrono::seconds kExitGrace{3};
// How long the end of a session waits for blocks that are running; one that takes longer is
// logged and left running rather than holding the next session up for good.
constexpr std::chrono::seconds kSessionEndGrace{10};

thread_local bool onWorkerThread = false;

void stopGlobalQueueAtExit();

class GlobalQueue {
  public:
    void dispatch(Block block) {
        std::lock_guard lock(mutex_);
        if (stopped_) {
            return;  // the process is ending: nothing new starts
        }
        pending_.push_back(std::move(block));
        // A worker is started only when none is free to take the block: a program that sends
        // one block at start does not pay for a thread per processor before it is ready.
        if (pending_.size() > waiting_ && workers_.size() < mostWorkers_) {
            startWorker();
        }
        available_.notify_one();
    }

    void dropPending() {
        std::deque<Block> dropped;
        {
            std::lock_guard lock(mutex_);
            dropped.swap(pending_);
        }
        // Released outside the lock: what a block holds may dispatch again when it goes.
    }

    // Waits until no block runs (but the caller's own, on a worker): a block started in a
    // session does not go on using its files and environment into the next one.
    void waitForRunning() {
        std::unique_lock lock(mutex_);
        const std::size_t self = onWorkerThread ? 1 : 0;
        if (!idle_.wait_for(lock, kSessionEndGrace, [&] { return running_ <= self; })) {
            lock.unlock();
            log::warning("global work still running at the end of the session; not waiting");
        }
    }

    // Drops what has not started, lets running blocks finish and joins the workers, so no
    // block runs while the process takes down what blocks use (the log among others).
    void stop() {
        std::deque<Block> dropped;
        std::unique_lock lock(mutex_);
        if (stopped_ || workers_.empty() || ::getpid() != ownerPid_) {
            return;  // nothing started, or a forked child, which has no workers
        }
        stopped_ = true;
        dropped.swap(pending_);
        available_.notify_all();
        const std::size_t self = onWorkerThread ? 1 : 0;
        const bool finished =
            stoppedWorkers_.wait_for(lock, kExitGrace, [&] { return alive_ <= self; });
        lock.unlock();
        for (std::thread& worker : workers_) {
            if (finished && worker.get_id() != std::this_thread::get_id()) {
                worker.join();
            } else {
                worker.detach();
            }
        }
        if (!finished) {
            log::warning("global work still running at exit; not waiting for it any longer");
        }
    }

    bool idle() {
        std::lock_guard lock(mutex_);
        return pending_.empty() && running_ == 0;
    }

  private:
    void startWorker() {
        if (workers_.empty()) {
            ownerPid_ = ::getpid();
            std::atexit(stopGlobalQueueAtExit);
        }
        workers_.emplace_back([this] { work(); });
        ++alive_;
    }

    // A worker counts as free from the moment it is done with a block, in the same step that
    // makes the queue idle, so a block sent once the queue is idle never starts another worker.
    void work() {
        onWorkerThread = true;
        std::unique_lock lock(mutex_);
        ++waiting_;
        for (;;) {
            available_.wait(lock, [this] { return stopped_ || !pending_.empty(); });
            if (pending_.empty()) {
                --waiting_;
                --alive_;
                stoppedWorkers_.notify_all();
                return;
            }
            Block block = std::move(pending_.front());
            pending_.pop_front();
            --waiting_;
            ++running_;
            lock.unlock();
            sim::runGuarded(block, "a global queue");
            block = nullptr;  // what it holds goes while it still counts as running
            lock.lock();
            --running_;
            ++waiting_;
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable available_;
    std::condition_variable stoppedWorkers_;
    std::condition_variable idle_;
    std::deque<Block> pending_;
    std::vector<std::thread> workers_;
    const std::size_t mostWorkers_ = std::max(kMinimumWorkers, processorCount());
    std::size_t alive_ = 0;
    std::size_t running_ = 0;
    std::size_t waiting_ = 0;  // workers free to take a block
    pid_t ownerPid_ = 0;
    bool stopped_ = false;
};

// Never destroyed: workers and exit handlers reach it until the very end.
GlobalQueue& globalQueue() {
    static auto* queue = new GlobalQueue;
    return *queue;
}

void stopGlobalQueueAtExit() {
    globalQueue().stop();
}

}  // namespace

void dispatchGlobal(Block block) {
    sim::registerRunLoopReset();
    globalQueue().dispatch(std::move(block));
}

bool globalQueueIsIdle() {
    return globalQueue().idle();
}

std::size_t processorCount() {
    return std::max<std::size_t>(1, std::thread::hardware_concurrency());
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
        onSessionEnd([] {
            dropPendingGlobalWork();
            globalQueue().waitForRunning();
        });
        onSessionReset([] {
            resetMainLoop();
            dropPendingGlobalWork();
            setClock(nullptr);
        });
    });
}

}  // namespace sim
}  // namespace platform
