#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "tests/platform/runloop/run_loop_fixture.h"

namespace menuvia::testing {
namespace {

using platform::Seconds;

TEST_F(RunLoopTest, GlobalBlocksRunOffTheMainThreadAndReportBack) {
    constexpr int kBlocks = 16;
    std::set<int> reported;
    std::atomic<int> onMainThread{0};
    for (int i = 0; i < kBlocks; ++i) {
        platform::dispatchGlobal([this, i, &reported, &onMainThread] {
            if (loop().isCurrentThreadMain()) {
                ++onMainThread;
            }
            loop().post([i, &reported] { reported.insert(i); });
        });
    }
    ASSERT_TRUE(loop().runUntil([&] { return reported.size() == kBlocks; }, Seconds(30)));
    EXPECT_EQ(onMainThread.load(), 0);
}

TEST_F(RunLoopTest, ThrowingGlobalBlockDoesNotStopTheQueue) {
    bool later = false;
    platform::dispatchGlobal([] { throw std::runtime_error("worker fault"); });
    platform::dispatchGlobal([this, &later] { loop().post([&later] { later = true; }); });
    EXPECT_TRUE(loop().runUntil([&] { return later; }, Seconds(30)));
}

TEST_F(ManualClockTest, SleepWithTheManualClockAdvancesItWithoutWaiting) {
    const auto realStart = std::chrono::steady_clock::now();
    platform::sleepFor(Seconds(120));
    const Seconds realElapsed = std::chrono::steady_clock::now() - realStart;
    EXPECT_DOUBLE_EQ(clock_->now().count(), 120);
    EXPECT_LT(realElapsed.count(), 120);
}

TEST_F(RunLoopTest, SleepWithTheSystemClockWaits) {
    const auto start = platform::clock().now();
    platform::sleepFor(Seconds(0.02));
    EXPECT_GE((platform::clock().now() - start).count(), 0.02);
}

}  // namespace
}  // namespace menuvia::testing
