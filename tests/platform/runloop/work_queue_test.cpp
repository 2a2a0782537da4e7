/*
 * Tests WorkQueue on its own: entries are added with a due time and taken once due, repeating
 * timers come back at their next due time, and hasOneShotWork, cancelTimer, shift and clear keep
 * the queue's bookkeeping in step.
 */
#include "platform/sim/runloop/work_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::sim {
namespace {

class WorkQueueTest : public ::testing::Test {
  protected:
    Block record(std::string label) {
        return [this, label = std::move(label)] { ran_.push_back(label); };
    }
    // Takes and runs everything due at now that was there before.
    void runDue(double now) {
        // Taking stops at entries numbered from this sequence on, so only entries present before
        // the pass are run.
        const auto limit = queue_.nextSequence();
        while (auto block = queue_.takeDue(Seconds(now), limit)) {
            (*block)();
        }
    }

    WorkQueue queue_;
    std::vector<std::string> ran_;
};

TEST_F(WorkQueueTest, TakesOnlyWhatIsDue) {
    queue_.add(Seconds(2), record("two"));
    queue_.add(Seconds(1), record("one"));
    runDue(1.5);
    EXPECT_EQ(ran_, std::vector<std::string>{"one"});
    EXPECT_EQ(queue_.nextDue(), Seconds(2));
}

TEST_F(WorkQueueTest, RepeatingTimerIsRescheduledPastNow) {
    queue_.addTimer(Seconds(0), Seconds(1), true, record("tick"));
    runDue(3.5);
    // The timer's first due time is its start plus the interval, 0 + 1 = 1; at 3.5 it fires once
    // and comes back due at 4, not 2.
    EXPECT_EQ(ran_, std::vector<std::string>{"tick"});
    EXPECT_EQ(queue_.nextDue(), Seconds(4));
    EXPECT_FALSE(queue_.hasOneShotWork());
}

TEST_F(WorkQueueTest, OneShotCountFollowsAddTakeAndCancel) {
    queue_.add(Seconds(1), record("block"));
    const auto timer = queue_.addTimer(Seconds(0), Seconds(1), false, record("timer"));
    EXPECT_TRUE(queue_.hasOneShotWork());
    // cancelTimer returns the entries it removed; the block at 1 s still counts as one-shot work.
    EXPECT_EQ(queue_.cancelTimer(timer).size(), 1u);
    EXPECT_TRUE(queue_.hasOneShotWork());
    runDue(1);
    EXPECT_FALSE(queue_.hasOneShotWork());
    EXPECT_EQ(ran_, std::vector<std::string>{"block"});
    EXPECT_TRUE(queue_.cancelTimer(timer).empty());  // cancelling twice is harmless
    EXPECT_FALSE(queue_.nextDue().has_value());
}

TEST_F(WorkQueueTest, ShiftMovesTimersWithTheirEntries) {
    const auto timer = queue_.addTimer(Seconds(9), Seconds(1), true, record("tick"));
    queue_.shift(Seconds(-9));
    // The timer was first due at 9 + 1 = 10; shifting by −9 makes that 1, and the timer id still
    // finds the moved entry.
    EXPECT_EQ(queue_.nextDue(), Seconds(1));
    EXPECT_EQ(queue_.cancelTimer(timer).size(), 1u);
    EXPECT_FALSE(queue_.nextDue().has_value());
}

TEST_F(WorkQueueTest, ClearForgetsEverything) {
    queue_.add(Seconds(1), record("block"));
    queue_.addTimer(Seconds(0), Seconds(1), true, record("tick"));
    EXPECT_EQ(queue_.clear().size(), 2u);
    runDue(100);
    EXPECT_TRUE(ran_.empty());
    EXPECT_FALSE(queue_.hasOneShotWork());
}

}  // namespace
}  // namespace platform::sim
