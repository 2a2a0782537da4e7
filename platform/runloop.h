#pragma once

// The main run loop, the main queue, global queues, timers and the replaceable clock.
// Everything the system does runs on the main run loop unless it is sent to a global queue.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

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

class ManualClock : public Clock {
public:
    Seconds now() const override;
    bool isManual() const override { return true; }
    void advanceTo(Seconds when) override;
    void advanceBy(Seconds delta);

private:
    std::atomic<double> now_{0};
};

void setClock(std::shared_ptr<Clock> clock);  // nullptr restores the steady system clock
Clock& clock();

using TimerId = std::uint64_t;

class RunLoop {
public:
    // The loop of the main thread: the thread that first asked for it.
    static RunLoop& main();

    // Queues a block; safe from any thread. The loop wakes if it is waiting.
    void post(Block block);
    void postAfter(Seconds delay, Block block);

    // A timer firing after interval, again every interval when repeats. Main thread only.
    TimerId scheduleTimer(Seconds interval, bool repeats, Block block);
    void cancelTimer(TimerId id);

    // Runs until stop() is called. Returns at once when called while already stopping.
    void run();
    void stop();

    // A nested loop for modal alerts and panels: runs blocks, timers and distributed
    // notifications until done() is true or timeout passes. Returns done().
    bool runUntil(const std::function<bool()>& done, Seconds timeout);

    // Runs what is ready now, waiting at most maxWait for something to become ready.
    // Returns whether anything ran.
    bool runOnce(Seconds maxWait);

    // Runs ready blocks and due timers until none is left (with a manual clock, due timers
    // include every timer, so all pending delayed work runs). For tests.
    void drain();

    bool isCurrentThreadMain() const;

    // Called from inside the loop whenever it wakes, before blocks run; used by the bus
    // connection to dispatch incoming messages. Returns a handle for removal.
    using SourceId = std::uint64_t;
    SourceId addSource(std::function<void()> poll);
    void removeSource(SourceId id);

    struct Impl;

private:
    RunLoop();
    std::unique_ptr<Impl> impl_;
};

// A small pool of worker threads standing in for the global queues.
void dispatchGlobal(Block block);
// Blocks the calling thread; uses the clock, so a manual clock does not wait.
void sleepFor(Seconds duration);

}  // namespace platform
