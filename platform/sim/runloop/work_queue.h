#pragma once

// The pending work of one run loop: delayed blocks and timers ordered by due time, then by the
// order they were scheduled. Not synchronised; the loop guards it.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/runloop.h"

namespace platform::sim {

class WorkQueue {
  public:
    // Blocks that leave the queue without running are handed back to the caller, so that
    // whatever they hold is released outside the loop's lock (releasing may post again).
    using Released = std::vector<std::shared_ptr<Block>>;

    void add(Seconds due, Block block);
    // A timer first due one interval after now.
    TimerId addTimer(Seconds now, Seconds interval, bool repeats, Block block);
    [[nodiscard]] Released cancelTimer(TimerId id);

    // The next sequence number: entries scheduled from now on compare at or above it, which
    // lets a loop turn run only what was already there when it started.
    std::uint64_t nextSequence() const { return nextSequence_; }

    // Removes and returns the earliest entry due at or before now that was scheduled before
    // sequenceLimit. A repeating timer is scheduled again before it is returned.
    std::optional<Block> takeDue(Seconds now, std::uint64_t sequenceLimit);

    std::optional<Seconds> nextDue() const;
    // The due time of the earliest entry other than a repeating timer.
    std::optional<Seconds> nextOneShotDue() const;
    // Whether anything is pending other than repeating timers.
    bool hasOneShotWork() const { return oneShotCount_ > 0; }

    // Moves every due time by delta (the clock was replaced).
    void shift(Seconds delta);
    [[nodiscard]] Released clear();

  private:
    using Key = std::pair<double, std::uint64_t>;  // due seconds, sequence
    struct Entry {
        std::shared_ptr<Block> block;  // null for a timer
        TimerId timer = 0;             // 0 for a plain block
    };
    struct Timer {
        Key key;
        Seconds interval;
        bool repeats = false;
        std::shared_ptr<Block> block;
    };

    Key insert(Seconds due, Entry entry);
    void rescheduleRepeating(Timer& timer, Seconds now);

    std::map<Key, Entry> entries_;
    std::unordered_map<TimerId, Timer> timers_;
    std::uint64_t nextSequence_ = 0;
    TimerId nextTimer_ = 1;
    std::size_t oneShotCount_ = 0;
};

}  // namespace platform::sim
