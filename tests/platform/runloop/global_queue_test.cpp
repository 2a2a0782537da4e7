#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>

#include "platform/log.h"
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

// The end of the process waits for a block that is running and stops the workers before
// anything a block uses goes away: the block's last log line is written, nothing is touched
// after it is freed, and the process ends with its own status.
TEST(GlobalQueueAtExit, ARunningBlockFinishesAndItsLogLineIsWritten) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atomic<bool> started{false};
            platform::dispatchGlobal([&started] {
                started = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                platform::log::warning("the block running at exit is done");
            });
            while (!started) {
                std::this_thread::yield();
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "the block running at exit is done");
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
