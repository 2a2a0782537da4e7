#pragma once

// A fresh session with a running application delegate for the tests of the file commands: the
// assembled bundle as the main bundle (sounds, strings, factory preferences), a manual clock, a
// scripted user who must meet every expectation and see no other prompt, and helpers to enter
// the application's sandbox with grants stored as the grant keeper stores them.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "platform/runloop.h"
#include "platform/ui/scripted_user_agent.h"
#include "platform/ui/user_agent.h"
#include "tests/support/temp_session.h"

namespace menuvia::testing {

inline constexpr const char* kApplicationBundleIdentifier = "cn.orvane.MenuviaPro";

class CommandTest : public ::testing::Test {
  protected:
    CommandTest();
    ~CommandTest() override;
    void TearDown() override;

    AppDelegate& app() { return *delegate_; }
    platform::ui::ScriptedUserAgent& user() { return *agent_; }

    // The user's real home and paths below it.
    std::string home() const { return session_.home().string(); }
    std::string inHome(const std::string& relative) const { return home() + "/" + relative; }
    std::string writeFile(const std::string& relative, const std::string& contents = "x") const;
    std::string makeFolder(const std::string& relative) const;
    // The names in a folder, sorted, as the test (outside the sandbox) sees them; dot entries,
    // where the platform keeps its own attributes, are left out.
    static std::vector<std::string> entriesOf(const std::string& folder);

    // Enters the application's sandbox: from now on only granted folders can be touched.
    void enterSandbox();
    // Stores a grant of the folder as an earlier access panel would have (call before
    // enterSandbox).
    void grant(const std::string& folder);
    // The person grants the folder in the next access panel.
    void expectAccessPanelChoosing(const std::string& folder);

    // A file-URL list of the paths (file URLs, or file-reference URLs when asked).
    static std::string fileUrlList(const std::vector<std::string>& paths, bool references = false);
    // An action dictionary of a command on a selection.
    static platform::Value selectionRequest(const std::string& action, const std::string& list);

    // The names of the sounds this process played since the test began.
    static std::vector<std::string> soundsPlayed();

    void setStandard(const std::string& key, platform::Value value);

    // Root writes whatever the permission bits say, so tests of them cannot run as root.
    static bool runsAsRoot();

  private:
    TempSession session_;
    std::optional<std::string> savedMainBundle_;
    std::optional<std::string> savedAudio_;
    std::shared_ptr<platform::ManualClock> clock_;
    std::shared_ptr<platform::ui::ScriptedUserAgent> agent_;
    std::unique_ptr<platform::ui::ScopedUserAgent> scopedAgent_;
    std::unique_ptr<AppDelegate> delegate_;
};

}  // namespace menuvia::testing
