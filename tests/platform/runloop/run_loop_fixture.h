#pragma once

// Fixtures for run-loop tests: a fresh session, optionally driven by a manual clock.

#include <memory>
#include <string>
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

    std::vector<std::string> ran_;
};

class ManualClockTest : public RunLoopTest {
  protected:
    void SetUp() override { platform::setClock(clock_); }

    std::shared_ptr<platform::ManualClock> clock_ = std::make_shared<platform::ManualClock>();
};

}  // namespace menuvia::testing
