/*
 * Exercises how the main run loop is started and ended: run returns after stop, runUntil gives up
 * at its timeout, and a block may start a nested run or runUntil that the next stop or condition
 * ends. Tests post labelled blocks through the fixture's record and compare the labels left in
 * ran_. Others cover throwing blocks, session reset, sources polled each turn and which thread
 * counts as main.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "platform/log.h"
#include "platform/session.h"
#include "tests/platform/runloop/run_loop_fixture.h"

namespace menuvia::testing {
namespace {

using platform::Seconds;

TEST_F(RunLoopTest, RunReturnsAfterStop) {
    loop().post(record("first"));
    // run returns once this stop runs, so the block delayed by 60 s stays queued and never runs.
    loop().post([this] { loop().stop(); });
    loop().postAfter(Seconds(60), record("never"));
    loop().run();
    EXPECT_EQ(ran_, std::vector<std::string>{"first"});
}

TEST_F(RunLoopTest, RunReturnsAtOnceWhenAlreadyStopping) {
    // A stop with no run in progress makes the next run return at once, and that run uses it up.
    loop().stop();
    loop().run();
    // The stop was used up: a second run goes on until stopped again.
    loop().post([this] {
        ran_.push_back("ran");
        loop().stop();
    });
    loop().run();
    EXPECT_EQ(ran_, std::vector<std::string>{"ran"});
}

TEST_F(RunLoopTest, StopEndsTheInnermostRun) {
    loop().post([this] {
        loop().post([this] { loop().stop(); });
        // The stop posted just above ends only this nested run; the outer run is ended by the stop
        // posted after this returns.
        loop().run();
        ran_.push_back("inner returned");
        loop().post([this] { loop().stop(); });
    });
    loop().run();
    EXPECT_EQ(ran_, std::vector<std::string>{"inner returned"});
}

TEST_F(RunLoopTest, StopFromAnotherThreadEndsRun) {
    std::thread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Called from another thread while run waits with nothing queued.
        loop().stop();
    });
    loop().run();
    stopper.join();
    SUCCEED() << "run() returned";
}

TEST_F(RunLoopTest, RunUntilGivesUpAtTheTimeout) {
    const auto start = platform::clock().now();
    EXPECT_FALSE(loop().runUntil([] { return false; }, Seconds(0.05)));
    EXPECT_GE((platform::clock().now() - start).count(), 0.05);
}

TEST_F(ManualClockTest, RunUntilStopsAtTheTimeoutAmongDelayedWork) {
    loop().postAfter(Seconds(1), record("in time"));
    loop().postAfter(Seconds(3), record("too late"));
    // runUntil moves the manual clock to due work: the block at 1 s runs, the clock stops at the 2
    // s timeout, the block at 3 s stays queued.
    EXPECT_FALSE(loop().runUntil([] { return false; }, Seconds(2)));
    EXPECT_EQ(ran_, std::vector<std::string>{"in time"});
    EXPECT_DOUBLE_EQ(clock_->now().count(), 2);
}

// A modal panel runs a nested loop from inside a block; the main queue keeps being served.
TEST_F(ManualClockTest, NestedLoopKeepsServingTheMainQueue) {
    bool answered = false;
    loop().post([&] {
        ran_.push_back("modal opens");
        loop().postAfter(Seconds(0.5), [&] { answered = true; });
        loop().post(record("while modal"));
        // Nested inside a block that drain runs, this still runs the block posted above and moves
        // the manual clock 0.5 s to the block that sets answered.
        EXPECT_TRUE(loop().runUntil([&] { return answered; }, Seconds(10)));
        ran_.push_back("modal closes");
    });
    loop().drain();
    EXPECT_EQ(ran_, (std::vector<std::string>{"modal opens", "while modal", "modal closes"}));
}

TEST_F(RunLoopTest, ThrowingBlockIsLoggedAndTheLoopGoesOn) {
    platform::log::Capture capture;
    // The loop logs the exception's message into capture and goes on to the next block.
    loop().post([] { throw std::runtime_error("broken block"); });
    loop().post(record("after"));
    loop().drain();
    EXPECT_EQ(ran_, std::vector<std::string>{"after"});
    EXPECT_TRUE(capture.contains("broken block"));
}

TEST_F(RunLoopTest, SessionResetDropsPendingWorkAndRestoresTheSystemClock) {
    auto manual = std::make_shared<platform::ManualClock>();
    platform::setClock(manual);
    loop().post(record("dropped"));
    loop().postAfter(Seconds(1), record("dropped later"));
    loop().scheduleTimer(Seconds(1), true, record("dropped timer"));
    // Drops the posted block, the delayed block and the repeating timer, and restores the system
    // clock.
    platform::resetSession();
    EXPECT_FALSE(platform::clock().isManual());
    manual->advanceBy(Seconds(10));
    loop().drain();
    EXPECT_FALSE(loop().runOnce(Seconds(0.01)));
    EXPECT_TRUE(ran_.empty());
}

TEST_F(RunLoopTest, SourcesArePolledEveryTurnUntilRemoved) {
    int polls = 0;
    const auto id = loop().addSource([&] { ++polls; });
    // Each runOnce turn polls the source once, even with a zero timeout and nothing queued.
    loop().runOnce(Seconds(0));
    loop().runOnce(Seconds(0));
    EXPECT_EQ(polls, 2);
    loop().removeSource(id);
    loop().runOnce(Seconds(0));
    EXPECT_EQ(polls, 2);
}

TEST_F(RunLoopTest, MainThreadIsTheProcessInitialThread) {
    EXPECT_TRUE(loop().isCurrentThreadMain());
    bool onMainFromThread = true;
    std::thread([&] { onMainFromThread = loop().isCurrentThreadMain(); }).join();
    EXPECT_FALSE(onMainFromThread);
}

}  // namespace
}  // namespace menuvia::testing
