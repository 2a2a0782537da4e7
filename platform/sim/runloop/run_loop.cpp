/*
 * Implements run loops on top of a WorkQueue: posts, delayed blocks and timers enter the queue
 * under Impl's mutex and set wakePending, and each turn polls the registered sources, then runs
 * what is due. run, runUntil, runOnce and drain differ only in when they stop and whether they
 * wait between turns. Waiting depends on the clock: a manual clock is advanced to the next due
 * entry instead of sleeping, while the system clock sleeps on the condition variable until the
 * next due time, a deadline or a wake. setClock shifts pending due times so each keeps its
 * distance from now.
 */
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>

#include "platform/runloop.h"
#include "platform/session.h"
#include "platform/sim/runloop/runloop_internal.h"
#include "platform/sim/runloop/work_queue.h"

namespace platform {

struct RunLoop::Impl {
    std::mutex mutex;
    std::condition_variable wakeup;
    bool wakePending = false;
    bool stopRequested = false;
    sim::WorkQueue work;
    // Held by shared_ptr so pollSources can copy them out and call them without the lock; a source
    // removed during a poll still finishes that call.
    std::map<SourceId, std::shared_ptr<std::function<void()>>> sources;
    SourceId nextSource = 1;

    void wake() {
        std::lock_guard lock(mutex);
        wakePending = true;
        wakeup.notify_all();
    }

    void schedule(Seconds delay, Block block) {
        std::lock_guard lock(mutex);
        // The due time is absolute on the current clock; post passes zero, so its block is due at
        // once and runs after earlier work with the same due time.
        work.add(clock().now() + delay, std::move(block));
        wakePending = true;
        wakeup.notify_all();
    }

    void pollSources() {
        // Copied under the lock and called outside it, so a source may add or remove sources, or
        // post, without deadlocking.
        std::vector<std::shared_ptr<std::function<void()>>> current;
        {
            std::lock_guard lock(mutex);
            for (const auto& [id, source] : sources) {
                current.push_back(source);
            }
        }
        for (const auto& source : current) {
            sim::runGuarded(*source, "a run-loop source");
        }
    }

    // Runs what is due now and was scheduled before this turn began; work it schedules waits
    // for the next turn, so a block that posts itself cannot starve the caller.
    bool runDue() {
        std::unique_lock lock(mutex);
        // Example: with entries of sequence 0 to 4 pending, the limit is 5; a block posted while
        // this turn runs gets sequence 5 and is left for the next turn.
        const auto limit = work.nextSequence();
        bool ran = false;
        while (auto block = work.takeDue(clock().now(), limit)) {
            lock.unlock();
            sim::runGuarded(*block, "the main queue");
            block.reset();  // what it holds is released outside the lock
            ran = true;
            lock.lock();
        }
        return ran;
    }

    bool turn() {
        pollSources();
        return runDue();
    }

    void waitForWork(std::optional<Seconds> deadline) {
        std::unique_lock lock(mutex);
        // A wake that arrived before this call counts, so no wait happens; the flag is cleared
        // below in either case.
        if (!wakePending) {
            Clock& current = clock();
            if (current.isManual()) {
                waitOnManualClock(lock, current, deadline);
            } else {
                waitOnSystemClock(lock, deadline);
            }
        }
        wakePending = false;
    }

    // A manual clock jumps to due work instead of waiting for it. Only when nothing is pending
    // before the deadline does the loop wait, in real time, for work from outside.
    void waitOnManualClock(std::unique_lock<std::mutex>& lock, Clock& manual,
                           std::optional<Seconds> deadline) {
        const auto next = work.nextDue();
        if (next && (!deadline || *next <= *deadline)) {
            lock.unlock();
            // ManualClock::advanceTo wakes the main loop, which takes this same mutex, so the lock
            // is released first or the call would block on itself.
            manual.advanceTo(*next);
            lock.lock();
            return;
        }
        auto woken = [this] { return wakePending; };
        if (!deadline) {
            wakeup.wait(lock, woken);
            return;
        }
        // Example: at manual time 2 with deadline 5 and nothing due, this waits up to 3 real
        // seconds for a wake; otherwise the clock jumps to 5 so the caller sees the deadline
        // reached.
        const Seconds remaining = *deadline - manual.now();
        if (remaining.count() > 0 && wakeup.wait_for(lock, remaining, woken)) {
            return;
        }
        lock.unlock();
        manual.advanceTo(*deadline);
        lock.lock();
    }

    void waitOnSystemClock(std::unique_lock<std::mutex>& lock, std::optional<Seconds> deadline) {
        auto target = work.nextDue();
        // The target is the earlier of the next due time and the deadline: with work due at 8 and
        // a deadline at 5, the wait ends at 5.
        if (deadline && (!target || *deadline < *target)) {
            target = deadline;
        }
        auto woken = [this] { return wakePending; };
        if (!target) {
            wakeup.wait(lock, woken);
            return;
        }
        // The system clock counts steady-clock time, so a due time converts directly.
        const std::chrono::steady_clock::time_point until(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(*target));
        // Returns on timeout as well as on a wake; the caller's next turn runs whatever has become
        // due.
        wakeup.wait_until(lock, until, woken);
    }

    void reset() {
        // Declared before the lock_guard, so the dropped blocks are destroyed after the lock is
        // released.
        sim::WorkQueue::Released dropped;
        std::lock_guard lock(mutex);
        dropped = work.clear();
        stopRequested = false;
    }
};

namespace {

// Set once, when main() creates the main loop; mainImpl calls main() first, so it is never null
// when read there.
RunLoop::Impl* mainImplementation = nullptr;

RunLoop::Impl& mainImpl() {
    RunLoop::main();
    return *mainImplementation;
}

}  // namespace

RunLoop::RunLoop() : impl_(std::make_unique<Impl>()) {}
RunLoop::~RunLoop() = default;

RunLoop& RunLoop::main() {
    // Never destroyed: other threads may still post while the process exits.
    static RunLoop* loop = [] {
        auto* created = new RunLoop;
        mainImplementation = created->impl_.get();
        return created;
    }();
    sim::registerRunLoopReset();
    return *loop;
}

void RunLoop::post(Block block) {
    impl_->schedule(Seconds(0), std::move(block));
}

void RunLoop::postAfter(Seconds delay, Block block) {
    // A negative delay is clamped so the block is ordered like a plain post rather than ahead of
    // work already due.
    impl_->schedule(delay.count() > 0 ? delay : Seconds(0), std::move(block));
}

TimerId RunLoop::scheduleTimer(Seconds interval, bool repeats, Block block) {
    std::lock_guard lock(impl_->mutex);
    const TimerId id = impl_->work.addTimer(clock().now(), interval, repeats, std::move(block));
    impl_->wakePending = true;
    impl_->wakeup.notify_all();
    return id;
}

void RunLoop::cancelTimer(TimerId id) {
    // Declared before the lock so the cancelled block is released after the mutex is unlocked.
    sim::WorkQueue::Released cancelled;
    std::lock_guard lock(impl_->mutex);
    cancelled = impl_->work.cancelTimer(id);
}

void RunLoop::run() {
    for (;;) {
        {
            std::lock_guard lock(impl_->mutex);
            // Clearing the flag lets a later run() start again; a stop() before run() makes that
            // run return at once.
            if (impl_->stopRequested) {
                impl_->stopRequested = false;
                return;
            }
        }
        if (!impl_->turn()) {
            impl_->waitForWork(std::nullopt);
        }
    }
}

void RunLoop::stop() {
    std::lock_guard lock(impl_->mutex);
    impl_->stopRequested = true;
    impl_->wakePending = true;
    impl_->wakeup.notify_all();
}

// The deadline is measured on the current clock, so under a manual clock waitForWork advances time
// toward it instead of sleeping.
bool RunLoop::runUntil(const std::function<bool()>& done, Seconds timeout) {
    const Seconds deadline = clock().now() + timeout;
    while (!done()) {
        const bool ran = impl_->turn();
        // Checking done right after a turn avoids a wait once the turn has satisfied it.
        if (done() || clock().now() >= deadline) {
            break;
        }
        if (!ran) {
            impl_->waitForWork(deadline);
        }
    }
    return done();
}

bool RunLoop::runOnce(Seconds maxWait) {
    if (impl_->turn()) {
        return true;
    }
    if (maxWait.count() <= 0) {
        return false;
    }
    impl_->waitForWork(clock().now() + maxWait);
    return impl_->turn();
}

// With the system clock, returns as soon as a turn runs nothing. With a manual clock, keeps
// advancing time to the next due entry while any one-shot work is pending; repeating timers alone
// do not keep it going.
void RunLoop::drain() {
    for (;;) {
        while (impl_->turn()) {
        }
        Clock& current = clock();
        if (!current.isManual()) {
            return;
        }
        std::optional<Seconds> next;
        {
            std::lock_guard lock(impl_->mutex);
            if (!impl_->work.hasOneShotWork()) {
                return;
            }
            next = impl_->work.nextDue();
        }
        current.advanceTo(*next);
    }
}

bool RunLoop::hasPendingWork() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->work.hasOneShotWork();
}

std::optional<Seconds> RunLoop::nextOneShotWorkIn() const {
    std::lock_guard lock(impl_->mutex);
    const auto due = impl_->work.nextOneShotDue();
    if (!due) {
        return std::nullopt;
    }
    // Overdue work reports zero rather than a negative delay.
    return std::max(Seconds(0), *due - clock().now());
}

bool RunLoop::isCurrentThreadMain() const {
    // On Linux a thread's id equals the process id only for the process's first thread.
    return ::gettid() == ::getpid();
}

RunLoop::SourceId RunLoop::addSource(std::function<void()> poll) {
    std::lock_guard lock(impl_->mutex);
    const SourceId id = impl_->nextSource++;
    impl_->sources.emplace(id, std::make_shared<std::function<void()>>(std::move(poll)));
    return id;
}

void RunLoop::removeSource(SourceId id) {
    std::lock_guard lock(impl_->mutex);
    impl_->sources.erase(id);
}

void setClock(std::shared_ptr<Clock> replacement) {
    sim::registerRunLoopReset();
    // The swap happens under the loop's lock so no block is scheduled against the old clock
    // and then kept with a due time from the new one.
    auto& impl = mainImpl();
    std::lock_guard lock(impl.mutex);
    // Example: system time 1000 replaced by a manual clock at 0 gives a shift of -1000, so a block
    // due at 1005 becomes due at 5.
    const Seconds before = clock().now();
    const Seconds after = sim::installClock(std::move(replacement)).now();
    impl.work.shift(after - before);
    impl.wakePending = true;
    impl.wakeup.notify_all();
}

namespace sim {

void wakeMainLoop() {
    mainImpl().wake();
}

void resetMainLoop() {
    mainImpl().reset();
}

}  // namespace sim
}  // namespace platform
