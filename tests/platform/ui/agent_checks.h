#pragma once

// GoogleTest checks for the scripted user agent.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/runloop.h"
#include "platform/ui/scripted_user_agent.h"
#include "tests/support/temp_session.h"

namespace menuvia::testing {

// Every expectation met, nothing unexpected; the agent's report otherwise.
inline ::testing::AssertionResult agentSatisfied(const platform::ui::ScriptedUserAgent& agent) {
    if (agent.satisfied()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << agent.report();
}

// Some recorded failure contains text.
inline bool hasFailure(const platform::ui::ScriptedUserAgent& agent, const std::string& text) {
    const auto& failures = agent.failures();
    return std::any_of(failures.begin(), failures.end(), [&text](const std::string& failure) {
        return failure.find(text) != std::string::npos;
    });
}

// A fresh session with a scripted person installed.
class ScriptedSessionTest : public SessionTest {
  protected:
    std::shared_ptr<platform::ui::ScriptedUserAgent> agent_ =
        std::make_shared<platform::ui::ScriptedUserAgent>();
    platform::ui::ScopedUserAgent installed_{agent_};

    static void drain() { platform::RunLoop::main().drain(); }
};

}  // namespace menuvia::testing
