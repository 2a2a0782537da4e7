#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "platform/session.h"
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

// A block still running when its session ends finishes before the next session begins: it does
// not go on with the files and environment of the one that started it.
TEST_F(RunLoopTest, TheEndOfTheSessionWaitsForARunningBlock) {
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    platform::dispatchGlobal([&] {
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        finished = true;
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!started && std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();
    }
    ASSERT_TRUE(started);
    platform::resetSession();
    EXPECT_TRUE(finished);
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

// The threads of a process, as the kernel counts them.
std::size_t threadCount() {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++count;
    }
    return count;
}

// Blocks sent one after the other, each done before the next is sent, need one worker: a
// program that sends one block as it starts does not start a thread per processor.
TEST(GlobalQueueWorkers, BlocksOneAfterTheOtherShareOneWorker) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const auto runOneBlock = [] {
                std::atomic<bool> done{false};
                platform::dispatchGlobal([&done] { done = true; });
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while ((!done || !platform::globalQueueIsIdle()) &&
                       std::chrono::steady_clock::now() < until) {
                    std::this_thread::yield();
                }
            };
            const std::size_t before = threadCount();
            runOneBlock();
            const std::size_t afterOne = threadCount();
            for (int i = 0; i < 8; ++i) {
                runOneBlock();
            }
            // One worker; a sanitizer's runtime may start a thread of its own with the first.
            const bool oneWorker = afterOne - before <= 2 && threadCount() == afterOne;
            std::_Exit(oneWorker ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Blocks that wait for each other all run at once, up to a worker per processor: workers are
// added while every one of them is busy.
TEST_F(RunLoopTest, BlocksThatWaitForEachOtherRunSideBySide) {
    const int blocks = static_cast<int>(std::max<std::size_t>(2, platform::processorCount()));
    std::atomic<int> started{0};
    std::atomic<int> metTheOthers{0};
    std::atomic<int> finished{0};
    for (int i = 0; i < blocks; ++i) {
        platform::dispatchGlobal([&, blocks] {
            ++started;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (started.load() < blocks && std::chrono::steady_clock::now() < until) {
                std::this_thread::yield();
            }
            if (started.load() == blocks) {
                ++metTheOthers;
            }
            ++finished;
        });
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (finished.load() < blocks && std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();
    }
    EXPECT_EQ(metTheOthers.load(), blocks);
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

// Every index runs once, in its own slot; a throwing piece is logged and the rest still run.
TEST_F(RunLoopTest, ApplyRunsEveryIndexOnceAndReturnsWhenAllHaveRun) {
    constexpr std::size_t kPieces = 100;
    std::vector<int> runs(kPieces, 0);
    platform::dispatchApply(kPieces, [&](std::size_t index) {
        ++runs[index];
        if (index == 7) {
            throw std::runtime_error("piece seven fails");
        }
    });
    EXPECT_EQ(std::count(runs.begin(), runs.end(), 1), std::ptrdiff_t(kPieces));
    platform::dispatchApply(0, [](std::size_t) { FAIL() << "no piece to run"; });
}

// Two pieces that wait for each other finish only when they run at the same time.
TEST_F(RunLoopTest, ApplyRunsPiecesSideBySide) {
    if (platform::processorCount() < 2) {
        GTEST_SKIP() << "one processor";
    }
    std::atomic<int> started{0};
    std::vector<int> metTheOther(2, 0);  // one int each: no two pieces share a byte
    platform::dispatchApply(2, [&](std::size_t index) {
        ++started;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (started.load() < 2 && std::chrono::steady_clock::now() < until) {
            std::this_thread::yield();
        }
        metTheOther[index] = started.load() == 2 ? 1 : 0;
    });
    EXPECT_EQ(metTheOther, (std::vector<int>{1, 1}));
}

// Each then follows its own piece, in index order, one at a time; a throwing then is logged and
// the rest still run.
TEST_F(RunLoopTest, ApplyInOrderHandsEachResultOnInIndexOrder) {
    constexpr std::size_t kPieces = 64;
    std::vector<int> ran(kPieces, 0);
    std::vector<std::size_t> handedOn;
    std::atomic<int> inThen{0};
    bool overlapped = false;
    platform::dispatchApplyInOrder(
        kPieces, [&](std::size_t index) { ran[index] = 1; },
        [&](std::size_t index) {
            overlapped = overlapped || ++inThen > 1;
            if (ran[index] != 1) {
                ADD_FAILURE() << "then " << index << " before its piece";
            }
            handedOn.push_back(index);
            --inThen;
            if (index == 3) {
                throw std::runtime_error("then three fails");
            }
        });
    std::vector<std::size_t> expected(kPieces);
    for (std::size_t i = 0; i < kPieces; ++i) {
        expected[i] = i;
    }
    EXPECT_EQ(handedOn, expected);
    EXPECT_FALSE(overlapped);
    platform::dispatchApplyInOrder(
        0, [](std::size_t) { FAIL() << "no piece to run"; },
        [](std::size_t) { FAIL() << "nothing to hand on"; });
}

// The first result is handed on while the last piece still runs (it waits for that), and no
// piece starts further ahead of the results handed on than there are threads.
TEST_F(RunLoopTest, ApplyInOrderHandsResultsOnWhileLaterPiecesRun) {
    const std::size_t threads = platform::processorCount();
    const std::size_t pieces = threads * 4;
    std::atomic<std::size_t> handedOn{0};
    std::atomic<std::size_t> furthestAhead{0};
    bool lastSawTheFirst = false;
    platform::dispatchApplyInOrder(
        pieces,
        [&](std::size_t index) {
            const std::size_t ahead = index - std::min(index, handedOn.load());
            std::size_t seen = furthestAhead.load();
            while (ahead > seen && !furthestAhead.compare_exchange_weak(seen, ahead)) {
            }
            if (index + 1 == pieces) {
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (handedOn.load() == 0 && std::chrono::steady_clock::now() < until) {
                    std::this_thread::yield();
                }
                lastSawTheFirst = handedOn.load() > 0;
            }
        },
        [&](std::size_t) { ++handedOn; });
    EXPECT_TRUE(lastSawTheFirst) << "results waited for every piece";
    EXPECT_LT(furthestAhead.load(), threads);
    EXPECT_EQ(handedOn.load(), pieces);
}

// The pieces of many jobs run on the same few threads, the global queue's workers and the
// callers: no call starts threads of its own. Each job has two pieces that wait for each other,
// so a helper thread runs one piece of every job.
TEST_F(RunLoopTest, ApplyRunsItsPiecesOnTheGlobalQueuesWorkers) {
    if (platform::processorCount() < 2) {
        GTEST_SKIP() << "one processor";
    }
    constexpr int kJobs = 24;
    std::mutex mutex;
    std::set<long> threads;  // kernel thread ids: a thread that ended does not lend its id at once
    for (int job = 0; job < kJobs; ++job) {
        std::atomic<int> started{0};
        platform::dispatchApply(2, [&](std::size_t) {
            ++started;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (started.load() < 2 && std::chrono::steady_clock::now() < until) {
                std::this_thread::yield();
            }
            std::lock_guard lock(mutex);
            threads.insert(::syscall(SYS_gettid));
        });
        ASSERT_EQ(started.load(), 2);
    }
    // The caller, plus at most one worker per processor (two at least).
    EXPECT_LE(threads.size(), std::max<std::size_t>(2, platform::processorCount()) + 1);
}

}  // namespace
}  // namespace menuvia::testing
