/*
 * Implements WorkQueue's ordering: every entry is keyed by its due seconds and a sequence number
 * from insert, so equal due times keep scheduling order. Plain blocks carry their block in the
 * entry; timers carry only an id, and their block, interval and current key live in timers_, which
 * must stay in step with entries_ whenever an entry moves. oneShotCount_ counts plain blocks and
 * non-repeating timers and is adjusted at each add, take, cancel and clear.
 */
#include "platform/sim/runloop/work_queue.h"

#include <cmath>

namespace platform::sim {
namespace {

// Timers with no interval would spin the loop; this is the shortest interval a timer gets.
constexpr double kShortestInterval = 0.0001;

}  // namespace

WorkQueue::Key WorkQueue::insert(Seconds due, Entry entry) {
    Key key{due.count(), nextSequence_++};
    entries_.emplace(key, std::move(entry));
    return key;
}

void WorkQueue::add(Seconds due, Block block) {
    insert(due, Entry{std::make_shared<Block>(std::move(block)), 0});
    ++oneShotCount_;
}

TimerId WorkQueue::addTimer(Seconds now, Seconds interval, bool repeats, Block block) {
    const TimerId id = nextTimer_++;
    // Example: an interval of 0 becomes 0.0001 seconds, so a timer cannot be due again within the
    // same instant.
    if (interval.count() < kShortestInterval) {
        interval = Seconds(kShortestInterval);
    }
    Timer timer{insert(now + interval, Entry{{}, id}), interval, repeats,
                std::make_shared<Block>(std::move(block))};
    timers_.emplace(id, std::move(timer));
    if (!repeats) {
        ++oneShotCount_;
    }
    return id;
}

WorkQueue::Released WorkQueue::cancelTimer(TimerId id) {
    auto found = timers_.find(id);
    if (found == timers_.end()) {
        return {};
    }
    // The block is moved out rather than destroyed here, so the caller can release it outside the
    // loop's lock.
    Released released{std::move(found->second.block)};
    entries_.erase(found->second.key);
    if (!found->second.repeats) {
        --oneShotCount_;
    }
    timers_.erase(found);
    return released;
}

void WorkQueue::rescheduleRepeating(Timer& timer, Seconds now) {
    // Firings missed while the loop was busy are skipped, not run in a burst.
    const double interval = timer.interval.count();
    double next = timer.key.first + interval;
    if (next <= now.count()) {
        // Example: last due 10, interval 2, now 15.5: next is 12, floor((15.5 - 12) / 2 + 1) = 2,
        // so next becomes 16 and the firings at 12 and 14 are skipped.
        next += std::floor((now.count() - next) / interval + 1) * interval;
    }
    const TimerId id = entries_.at(timer.key).timer;
    entries_.erase(timer.key);
    timer.key = insert(Seconds(next), Entry{{}, id});
}

std::optional<Block> WorkQueue::takeDue(Seconds now, std::uint64_t sequenceLimit) {
    for (auto it = entries_.begin(); it != entries_.end() && it->first.first <= now.count(); ++it) {
        // Entries scheduled during the current turn are skipped but not removed, and the scan goes
        // on to later-due entries that are older.
        if (it->first.second >= sequenceLimit) {
            continue;
        }
        if (it->second.timer == 0) {
            Block block = std::move(*it->second.block);
            entries_.erase(it);
            --oneShotCount_;
            return block;
        }
        auto timer = timers_.find(it->second.timer);
        // A shared copy keeps the timer's block alive while it runs, even if the timer is
        // cancelled or cleared meanwhile.
        std::shared_ptr<Block> block = timer->second.block;
        if (timer->second.repeats) {
            rescheduleRepeating(timer->second, now);
        } else {
            entries_.erase(it);
            timers_.erase(timer);
            --oneShotCount_;
        }
        return Block([block] { (*block)(); });
    }
    return std::nullopt;
}

std::optional<Seconds> WorkQueue::nextDue() const {
    if (entries_.empty()) {
        return std::nullopt;
    }
    return Seconds(entries_.begin()->first.first);
}

std::optional<Seconds> WorkQueue::nextOneShotDue() const {
    for (const auto& [key, entry] : entries_) {
        // Relies on every timer entry having a record in timers_.
        if (entry.timer == 0 || !timers_.at(entry.timer).repeats) {
            return Seconds(key.first);
        }
    }
    return std::nullopt;
}

void WorkQueue::shift(Seconds delta) {
    // Built as a new map because std::map keys cannot change in place; each sequence number is
    // kept, so relative order is unchanged.
    std::map<Key, Entry> shifted;
    for (auto& [key, entry] : entries_) {
        Key moved{key.first + delta.count(), key.second};
        if (entry.timer != 0) {
            timers_.at(entry.timer).key = moved;
        }
        shifted.emplace(moved, std::move(entry));
    }
    entries_ = std::move(shifted);
}

WorkQueue::Released WorkQueue::clear() {
    Released released;
    for (auto& [key, entry] : entries_) {
        if (entry.block) {
            released.push_back(std::move(entry.block));
        }
    }
    for (auto& [id, timer] : timers_) {
        released.push_back(std::move(timer.block));
    }
    entries_.clear();
    timers_.clear();
    oneShotCount_ = 0;
    return released;
}

}  // namespace platform::sim
