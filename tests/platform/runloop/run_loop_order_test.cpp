/*
 * Checks the order in which the main run loop runs work: immediate blocks in posting order,
 * delayed blocks by due time and then by posting order, and blocks posted during a turn only in
 * the next turn. A manual clock jumps straight to due work but not to a timeout while nothing is
 * queued, and scheduled delays keep their remaining time when the clock is replaced. A post from
 * another thread wakes a waiting loop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ostream>

#include "tests/platform/runloop/run_loop_fixture.h"

namespace menuvia::testing {
namespace {

using platform::Seconds;

struct Delayed {
    double delay;
    const char* label;
};

// Posted in this order; equal delays must keep it.
constexpr auto kScrambled = std::to_array<Delayed>({
    {0.3, "c1"},
    {0.1, "a1"},
    {0.0, "now1"},
    {0.2, "b1"},
    {0.1, "a2"},
    {0.3, "c2"},
    {0.0, "now2"},
    {0.2, "b2"},
});

// stable_sort keeps equal delays in posting order, so kScrambled yields now1, now2, a1, a2, b1,
// b2, c1, c2.
std::vector<std::string> expectedOrder() {
    auto sorted = kScrambled;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Delayed& a, const Delayed& b) { return a.delay < b.delay; });
    std::vector<std::string> labels;
    labels.reserve(sorted.size());
    for (const auto& item : sorted) {
        labels.emplace_back(item.label);
    }
    return labels;
}

TEST_F(ManualClockTest, DelayedBlocksRunInTimeOrderThenPostingOrder) {
    for (const auto& item : kScrambled) {
        loop().postAfter(Seconds(item.delay), record(item.label));
    }
    loop().drain();
    EXPECT_EQ(ran_, expectedOrder());
    // drain moves the manual clock to each due time in turn and stops at the last one, 0.3.
    EXPECT_DOUBLE_EQ(clock_->now().count(), 0.3);
}

TEST_F(RunLoopTest, DelayedBlocksRunInTimeOrderOnTheSystemClock) {
    for (const auto& item : kScrambled) {
        // Scaled down: the order matters here, not the length of the wait.
        loop().postAfter(Seconds(item.delay / 10), record(item.label));
    }
    // runUntil returns true as soon as all eight blocks have run; the 30 s timeout only bounds a
    // hang.
    ASSERT_TRUE(loop().runUntil([this] { return ran_.size() == kScrambled.size(); }, Seconds(30)));
    EXPECT_EQ(ran_, expectedOrder());
}

TEST_F(RunLoopTest, DelayedBlockWaitsForItsTime) {
    const auto start = platform::clock().now();
    platform::Seconds ranAt{};
    // ranAt stays zero until the block runs, which is what the runUntil condition watches.
    loop().postAfter(Seconds(0.05), [&] { ranAt = platform::clock().now(); });
    ASSERT_TRUE(loop().runUntil([&] { return ranAt.count() > 0; }, Seconds(30)));
    EXPECT_GE((ranAt - start).count(), 0.05);
}

TEST_F(RunLoopTest, PostedBlocksRunInPostingOrder) {
    for (const char* label : {"one", "two", "three", "four"}) {
        loop().post(record(label));
    }
    loop().drain();
    EXPECT_EQ(ran_, (std::vector<std::string>{"one", "two", "three", "four"}));
}

TEST_F(RunLoopTest, BlockPostedWhileRunningWaitsForTheNextTurn) {
    loop().post([this] {
        ran_.push_back("outer");
        loop().post(record("inner"));
    });
    loop().post(record("second"));
    // A turn runs only what was queued when it began: outer and second, but not inner, which outer
    // posted during the turn.
    EXPECT_TRUE(loop().runOnce(Seconds(0)));
    EXPECT_EQ(ran_, (std::vector<std::string>{"outer", "second"}));
    EXPECT_TRUE(loop().runOnce(Seconds(0)));
    EXPECT_EQ(ran_, (std::vector<std::string>{"outer", "second", "inner"}));
    EXPECT_FALSE(loop().runOnce(Seconds(0)));
}

struct ManualDelay {
    double seconds;
};

void PrintTo(const ManualDelay& delay, std::ostream* out) {
    *out << delay.seconds << " s";
}

class ManualDelayTest : public ManualClockTest,
                        public ::testing::WithParamInterface<ManualDelay> {};

// The clock jumps to due work: the real time spent stays far below the delay.
TEST_P(ManualDelayTest, DelayRunsWithoutWaiting) {
    const double delay = GetParam().seconds;
    bool ran = false;
    const auto realStart = std::chrono::steady_clock::now();
    loop().postAfter(Seconds(delay), [&] { ran = true; });
    EXPECT_TRUE(loop().runUntil([&] { return ran; }, Seconds(delay * 2)));
    const Seconds realElapsed = std::chrono::steady_clock::now() - realStart;
    // The clock must end exactly at the delay: runUntil returns once ran is set, without moving on
    // toward the timeout of twice the delay.
    EXPECT_DOUBLE_EQ(clock_->now().count(), delay);
    // Real time is checked against the delay only in the 30 s and 3600 s cases.
    if (delay >= 5) {
        EXPECT_LT(realElapsed.count(), delay);
    }
}

INSTANTIATE_TEST_SUITE_P(Delays, ManualDelayTest,
                         ::testing::Values(ManualDelay{0.1}, ManualDelay{0.5}, ManualDelay{30},
                                           ManualDelay{3600}),
                         [](const ::testing::TestParamInfo<ManualDelay>& param) {
                             // gtest parameter names take only letters, digits and underscores, so
                             // the delay is written in whole milliseconds: 0.1 becomes
                             // Milliseconds100, 3600 becomes Milliseconds3600000.
                             return "Milliseconds" +
                                    std::to_string(static_cast<long>(param.param.seconds * 1000));
                         });

TEST_F(ManualClockTest, DelayedBlockDoesNotRunBeforeItsTime) {
    loop().postAfter(Seconds(0.5), record("late"));
    loop().post(record("now"));
    loop().runOnce(Seconds(0));
    EXPECT_EQ(ran_, std::vector<std::string>{"now"});
    clock_->advanceBy(Seconds(0.4));
    // At 0.4 s the block due at 0.5 s is not yet due, so this turn runs nothing and returns false.
    EXPECT_FALSE(loop().runOnce(Seconds(0)));
    clock_->advanceBy(Seconds(0.1));
    EXPECT_TRUE(loop().runOnce(Seconds(0)));
    EXPECT_EQ(ran_, (std::vector<std::string>{"now", "late"}));
}

TEST_F(RunLoopTest, ReplacingTheClockKeepsTheRemainingDelay) {
    loop().postAfter(Seconds(100), record("far"));
    loop().postAfter(Seconds(0.2), record("near"));
    auto manual = std::make_shared<platform::ManualClock>();
    platform::setClock(manual);
    // The switch keeps each block's remaining delay: near is due about 0.2 s after it and far
    // about 100 s.
    loop().runOnce(Seconds(0));
    EXPECT_TRUE(ran_.empty());
    manual->advanceBy(Seconds(0.25));
    loop().runOnce(Seconds(0));
    EXPECT_EQ(ran_, std::vector<std::string>{"near"});
    loop().drain();
    EXPECT_EQ(ran_, (std::vector<std::string>{"near", "far"}));
    // Some real time passes between posting and switching clocks, hence the tolerance.
    EXPECT_NEAR(manual->now().count(), 100, 0.01);
}

TEST_F(RunLoopTest, PostFromAnotherThreadWakesTheLoop) {
    EXPECT_TRUE(runUntilPostedFromAnotherThread());
    EXPECT_EQ(ran_, std::vector<std::string>{"from thread"});
}

// With nothing pending, a manual clock must not jump to the timeout: outside work can still come.
TEST_F(ManualClockTest, LoopWaitsForOutsideWorkWhenNothingIsPending) {
    EXPECT_TRUE(runUntilPostedFromAnotherThread());
    // With nothing queued the loop waits in real time for the other thread's post instead of
    // jumping the manual clock to the 30 s timeout.
    EXPECT_LT(clock_->now().count(), 30);
}

}  // namespace
}  // namespace menuvia::testing
