#pragma once

// The main run loop, the main queue, global queues, timers and the replaceable clock.
// Everything the system does runs on the main run loop unless it is sent to a global queue.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

using Block = std::function<void()>;
using Seconds = std::chrono::duration<double>;

// The time source of every run loop and timer. Tests install a ManualClock so that delays of
// 0.1 s or 0.5 s run without waiting: when the loop has nothing ready, a manual clock jumps to
// the next due time instead of sleeping.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual Seconds now() const = 0;  // monotonic
    virtual bool isManual() const = 0;
    virtual void advanceTo(Seconds when) = 0;  // only meaningful for a manual clock
};

// Starts at 0 and moves only forward, when a loop jumps to due work, when sleepFor() is
// called, or when a test advances it. Advancing wakes the main loop.
class ManualClock : public Clock {
  public:
    Seconds now() const override;
    bool isManual() const override { return true; }
    void advanceTo(Seconds when) override;  // ignored when when lies in the past
    void advanceBy(Seconds delta);

  private:
    std::atomic<double> now_{0};
};

// Installs the clock of every loop and timer; nullptr restores the steady system clock.
// Pending delayed work keeps its remaining delay across the change. A session reset restores
// the system clock.
void setClock(std::shared_ptr<Clock> clock);
Clock& clock();

using TimerId = std::uint64_t;

// Delayed blocks and timers run in order of their due time, those due at the same time in the
// order they were scheduled; a block posted without delay is due at once.
//
// The loop is run by one thread at a time (the main thread for the main loop); posting,
// scheduling and cancelling are safe from any thread. A block that throws is logged and the
// loop goes on.
//
// A session reset drops every pending block and timer and clears a pending stop().
class RunLoop {
  public:
    // The loop of the main thread (the process's initial thread).
    static RunLoop& main();

    // Queues a block; safe from any thread. The loop wakes if it is waiting.
    void post(Block block);
    void postAfter(Seconds delay, Block block);

    // A timer firing after interval, again every interval when repeats (an interval of zero
    // or less counts as 0.1 ms). A repeating timer that falls behind skips the firings it
    // missed. Cancelling from inside its own block stops a repeating timer.
    TimerId scheduleTimer(Seconds interval, bool repeats, Block block);
    void cancelTimer(TimerId id);

    // Runs until stop() is called. Returns at once when called while already stopping.
    // stop() ends the innermost run().
    void run();
    void stop();

    // A nested loop for modal alerts and panels: runs blocks, timers and distributed
    // notifications until done() is true or timeout passes. Returns done().
    // With a manual clock, due work before the timeout is reached by jumping the clock; when
    // nothing at all is pending the loop waits for outside work (another thread, another
    // process) in real time, for at most the remaining timeout.
    bool runUntil(const std::function<bool()>& done, Seconds timeout);

    // Runs what is ready now, waiting at most maxWait for something to become ready.
    // Returns whether anything ran.
    bool runOnce(Seconds maxWait);

    // Runs ready blocks and due timers until none is left, without waiting. With a manual
    // clock it also jumps through every pending delayed block and one-shot timer (repeating
    // timers fire as the clock passes them but do not keep it going). For tests.
    void drain();

    bool isCurrentThreadMain() const;
    // Whether one-shot work waits: posted or delayed blocks, timers that do not repeat.
    bool hasPendingWork() const;
    // How long until the first such one-shot work is due (zero when it is due now); nullopt
    // when none waits.
    std::optional<Seconds> nextOneShotWorkIn() const;

    // Called from inside the loop every time it turns, before blocks run. Returns a handle
    // for removal.
    using SourceId = std::uint64_t;
    SourceId addSource(std::function<void()> poll);
    void removeSource(SourceId id);

    struct Impl;
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

  private:
    RunLoop();
    std::unique_ptr<Impl> impl_;
};

// How many processors this process runs on (at least one): the width of every job spread over
// the processors here, dispatchApply's and the side-by-side tool runs' (platform/task.h).
std::size_t processorCount();

// A pool of worker threads standing in for the global queues, one per processor (at least two).
// Blocks start in the order they were dispatched and may run concurrently. A session reset drops
// blocks not yet started.
void dispatchGlobal(Block block);
// Whether no global block waits or runs.
bool globalQueueIsIdle();
// Runs block(0) to block(count - 1) on the global queue's workers and the calling thread, at most
// as many at once as there are processors, and returns when every one has run: for independent
// pieces of one job whose results go into slots of their own. Indexes are taken in order; what a
// block throws is logged and the others go on. The calling thread takes pieces itself, so a call
// made while the workers are busy (or from a worker) still finishes.
void dispatchApply(std::size_t count, const std::function<void(std::size_t index)>& block);
// As dispatchApply, and then(index) follows each block in index order, one at a time, as soon as
// block(index) and every earlier then have run: results are handed on while later pieces still
// run. A piece starts only while fewer pieces than there are threads are started and not yet
// handed on, so what waits stays bounded by the work in flight. Returns when every then has run.
void dispatchApplyInOrder(std::size_t count, const std::function<void(std::size_t index)>& block,
                          const std::function<void(std::size_t index)>& then);
// Blocks the calling thread; uses the clock, so a manual clock does not wait.
void sleepFor(Seconds duration);

}  // namespace platform
