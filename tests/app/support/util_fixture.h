#pragma once

// A fresh session for the shared helpers: a main bundle of its own whose string table
// translates (so a helper that forgets to localize is caught), a manual clock, a scripted user,
// and no session bus, so distributed notifications stay inside this process.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/runloop.h"
#include "platform/ui/scripted_user_agent.h"
#include "platform/ui/user_agent.h"
#include "tests/platform/notify/session_bus.h"
#include "tests/support/temp_session.h"

namespace menuvia::testing {

class UtilTest : public SessionTest {
  protected:
    UtilTest();
    ~UtilTest() override;
    // A prompt that the test did not expect, or could not answer as it meant to, fails it.
    void TearDown() override;

    std::string home() const { return session_.home().string(); }
    std::string writeFile(const std::string& relativeToHome,
                          const std::string& contents = "x") const;
    std::string makeFolder(const std::string& relativeToHome) const;
    // An application bundle "<name>.app" in the session's Applications folder; its path.
    std::string installApplication(const std::string& name,
                                   const std::string& bundleIdentifier) const;

    // Moves the manual clock to seconds after the test began and runs what is due by then.
    void runUntilTime(double seconds);
    double now() const { return clock_->now().count(); }

    platform::ui::ScriptedUserAgent& user() { return *agent_; }

  private:
    SessionBusOverride noBus_{std::nullopt};
    std::optional<std::string> savedMainBundle_;
    std::shared_ptr<platform::ManualClock> clock_ = std::make_shared<platform::ManualClock>();
    std::shared_ptr<platform::ui::ScriptedUserAgent> agent_ =
        std::make_shared<platform::ui::ScriptedUserAgent>();
    platform::ui::ScopedUserAgent installedAgent_{agent_};
};

// PNG bytes of a small opaque picture.
std::string pngBytes();

::testing::AssertionResult userSatisfied(const platform::ui::ScriptedUserAgent& agent);

}  // namespace menuvia::testing
