/*
 * Tests timers on the main run loop under a manual clock: one-shot and repeating firings,
 * cancellation, even from the timer's own block, how a repeating timer that fell behind resumes,
 * and one timeline shared with delayed blocks. drain stops once only repeating timers remain, so
 * several tests post an empty delayed block to keep it running to a chosen time.
 */
#include <gtest/gtest.h>

#include "tests/platform/runloop/run_loop_fixture.h"

namespace menuvia::testing {
namespace {

using platform::Seconds;

class TimerTest : public ManualClockTest {
  protected:
    // Records the manual clock's time at each firing.
    platform::Block stamp() {
        return [this] { firedAt_.push_back(clock_->now().count()); };
    }
    std::vector<double> firedAt_;
};

TEST_F(TimerTest, OneShotTimerFiresOnce) {
    loop().scheduleTimer(Seconds(0.1), false, stamp());
    loop().drain();
    clock_->advanceBy(Seconds(5));
    loop().drain();
    EXPECT_EQ(firedAt_, std::vector<double>{0.1});
}

TEST_F(TimerTest, RepeatingTimerFiresEveryInterval) {
    loop().scheduleTimer(Seconds(0.25), true, stamp());
    loop().postAfter(Seconds(1), [] {});
    // The empty block at 1 s keeps drain going, so the timer fires four times before drain ends.
    loop().drain();
    EXPECT_EQ(firedAt_, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
}

TEST_F(TimerTest, DrainEndsWithOnlyRepeatingTimersLeft) {
    loop().scheduleTimer(Seconds(1), true, stamp());
    loop().drain();
    EXPECT_TRUE(firedAt_.empty());
    EXPECT_DOUBLE_EQ(clock_->now().count(), 0);
}

// How soon one-shot work is due: repeating timers do not count, a block posted now is due now.
TEST_F(TimerTest, NextOneShotWorkLeavesRepeatingTimersOut) {
    EXPECT_FALSE(loop().nextOneShotWorkIn().has_value());
    loop().scheduleTimer(Seconds(0.1), true, stamp());
    EXPECT_FALSE(loop().nextOneShotWorkIn().has_value());
    const auto reminder = loop().scheduleTimer(Seconds(0.5), false, stamp());
    loop().postAfter(Seconds(0.7), stamp());
    // value_or(-1) makes an empty result fail the check. The one-shot timer at 0.5 s is sooner
    // than the block at 0.7 s; after 0.2 s it is 0.3 away, and once it is cancelled the block is
    // next, 0.7 − 0.2 = 0.5 away.
    EXPECT_DOUBLE_EQ(loop().nextOneShotWorkIn().value_or(Seconds(-1)).count(), 0.5);
    clock_->advanceBy(Seconds(0.2));
    EXPECT_DOUBLE_EQ(loop().nextOneShotWorkIn().value_or(Seconds(-1)).count(), 0.3);
    loop().cancelTimer(reminder);
    EXPECT_DOUBLE_EQ(loop().nextOneShotWorkIn().value_or(Seconds(-1)).count(), 0.5);
    loop().post(stamp());
    EXPECT_DOUBLE_EQ(loop().nextOneShotWorkIn().value_or(Seconds(-1)).count(), 0);
}

TEST_F(TimerTest, RepeatingTimerThatFellBehindSkipsMissedFirings) {
    loop().scheduleTimer(Seconds(1), true, stamp());
    clock_->advanceTo(Seconds(3.5));
    // The firings due at 1, 2 and 3 s collapse into one at 3.5, and the next is due at 4.0, the
    // next whole interval.
    loop().runOnce(Seconds(0));
    loop().postAfter(Seconds(0.6), [] {});  // due at 4.1
    loop().drain();
    EXPECT_EQ(firedAt_, (std::vector<double>{3.5, 4.0}));
}

TEST_F(TimerTest, CancelledTimerNeverFires) {
    const auto id = loop().scheduleTimer(Seconds(0.1), false, stamp());
    loop().cancelTimer(id);
    loop().postAfter(Seconds(1), [] {});
    loop().drain();
    EXPECT_TRUE(firedAt_.empty());
}

TEST_F(TimerTest, RepeatingTimerCancelledFromItsOwnBlockStops) {
    platform::TimerId id = 0;
    // The block reads id by reference, so it sees the value scheduleTimer returned before the
    // first firing.
    id = loop().scheduleTimer(Seconds(0.1), true, [&] {
        firedAt_.push_back(clock_->now().count());
        if (firedAt_.size() == 2) {
            loop().cancelTimer(id);
        }
    });
    loop().postAfter(Seconds(1), [] {});
    loop().drain();
    EXPECT_EQ(firedAt_, (std::vector<double>{0.1, 0.2}));
}

TEST_F(TimerTest, TimersAndDelayedBlocksShareOneTimeline) {
    loop().scheduleTimer(Seconds(0.2), false, record("timer 0.2"));
    loop().postAfter(Seconds(0.1), record("block 0.1"));
    loop().postAfter(Seconds(0.2), record("block 0.2"));
    loop().drain();
    // At the shared time 0.2 the timer, scheduled first, runs before the block posted after it.
    EXPECT_EQ(ran_, (std::vector<std::string>{"block 0.1", "timer 0.2", "block 0.2"}));
}

TEST_F(TimerTest, ZeroIntervalRepeatingTimerDoesNotSpin) {
    int fired = 0;
    loop().scheduleTimer(Seconds(0), true, [&] { ++fired; });
    EXPECT_FALSE(loop().runOnce(Seconds(0)));  // not due before its (shortest) interval
    clock_->advanceBy(Seconds(0.001));
    // The timer is put back past the current time and the manual clock does not move, so this
    // second turn finds nothing due.
    loop().runOnce(Seconds(0));
    loop().runOnce(Seconds(0));
    // One firing per turn at most, however short the interval.
    EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace menuvia::testing
