#pragma once

// Fixtures for run-loop tests: a fresh session, optionally driven by a manual clock.

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/runloop.h"
#include "tests/support/temp_session.h"

namespace menuvia::testing {

class RunLoopTest : public SessionTest {
  protected:
    platform::RunLoop& loop() { return platform::RunLoop::main(); }

    // A block that records label, to check the order blocks ran in.
    platform::Block record(std::string label) {
        return [this, label = std::move(label)] { ran_.push_back(label); };
    }

    // Another thread posts a block recording "from thread" a little later, while this one runs
    // the loop (for at most 30 s of the loop's clock) until the block has run.
    bool runUntilPostedFromAnotherThread() {
        std::thread poster([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            loop().post(record("from thread"));
        });
        const bool arrived =
            loop().runUntil([this] { return !ran_.empty(); }, platform::Seconds(30));
        poster.join();
        return arrived;
    }

    std::vector<std::string> ran_;
};

class ManualClockTest : public RunLoopTest {
  protected:
    void SetUp() override { platform::setClock(clock_); }

    std::shared_ptr<platform::ManualClock> clock_ = std::make_shared<platform::ManualClock>();
};

}  // namespace menuvia::testing
