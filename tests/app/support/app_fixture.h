#pragma once

// Tests of the application's own code inside this process: a fresh session without a session
// bus, the built bundle as the main bundle, a manual clock, a scripted person, and the application
// delegate with its main interface loaded, as MenuviaPro has them when launching finishes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "platform/ui/scripted_user_agent.h"
#include "tests/platform/notify/session_bus.h"
#include "tests/support/temp_session.h"

namespace menuvia::testing {

class AppTest : public ::testing::Test {
  protected:
    AppTest();
    ~AppTest() override;
    // A prompt that the test did not expect, or could not answer as it meant to, fails it.
    void TearDown() override;

    // Makes the delegate (the stores must be prepared first when a test needs them so).
    AppDelegate& makeDelegate();
    AppDelegate& delegate() { return *delegate_; }
    // Enters the application's sandbox: files outside it need a grant from now on.
    static void enterApplicationSandbox();
    // Runs the main loop until nothing is left, jumping the manual clock.
    static void drain();

    // A folder (with its parents) below the home, and its path.
    std::string makeFolder(const std::string& relativeToHome) const;
    std::string home() const { return session_.home().string(); }
    // Stores a grant of path, made outside the sandbox, in the grant store.
    static void storeGrant(const std::string& path);

    TempSession session_;
    // Notifications stay inside this process, so that tests running side by side never hear
    // each other's quit and exit notices.
    SessionBusOverride noBus_{std::nullopt};
    std::shared_ptr<platform::ui::ScriptedUserAgent> agent_ =
        std::make_shared<platform::ui::ScriptedUserAgent>();

  private:
    platform::ui::ScopedUserAgent installed_{agent_};
    std::unique_ptr<AppDelegate> delegate_;
};

// The paths of the grant store's entries, in order.
std::vector<std::string> storedGrantPaths();

// Every expectation met, nothing unexpected; the agent's report otherwise.
::testing::AssertionResult agentSatisfied(const platform::ui::ScriptedUserAgent& agent);

}  // namespace menuvia::testing
