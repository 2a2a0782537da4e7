#pragma once

// The application fixture with what the tests of the file commands add: the factory switches the
// commands read, sounds sent to the null output and listed, helpers to write files and name
// them in file-URL lists, and a check that the scripted person met every expectation and saw no
// other prompt (so a command that forgot its grant fails in the sandbox).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "platform/ui/scripted_user_agent.h"
#include "platform/value.h"
#include "tests/app/support/app_fixture.h"

namespace menuvia::testing {

class CommandTest : public AppTest {
  protected:
    CommandTest();
    ~CommandTest() override;
    void TearDown() override;

    AppDelegate& app() { return delegate(); }
    platform::ui::ScriptedUserAgent& user() { return *agent_; }

    std::string inHome(const std::string& relative) const { return home() + "/" + relative; }
    std::string writeFile(const std::string& relative, const std::string& contents = "x") const;
    // The names in a folder, sorted, as the test (outside the sandbox) sees them; dot entries,
    // where the platform keeps its own attributes, are left out.
    static std::vector<std::string> entriesOf(const std::string& folder);

    static void enterSandbox() { enterApplicationSandbox(); }
    // Stores a grant of the folder as an earlier access panel would have (before enterSandbox).
    static void grant(const std::string& folder);
    // The person grants the folder in the next access panel.
    void expectAccessPanelChoosing(const std::string& folder);

    // A file-URL list of the paths (file URLs, or file-reference URLs when asked).
    static std::string fileUrlList(const std::vector<std::string>& paths, bool references = false);
    // An action dictionary of a command on a selection.
    static platform::Value selectionRequest(const std::string& action, const std::string& list);
    // A common-path record as the settings keep it: enabled, with its path and its name.
    static platform::Value commonPathRecord(const std::string& realPath, const std::string& name);

    // The names of the sounds this process played since the test began.
    static std::vector<std::string> soundsPlayed();

    static void setStandard(const std::string& key, const platform::Value& value);

    // Root writes whatever the permission bits say, so tests of them cannot run as root.
    static bool runsAsRoot();

  private:
    std::optional<std::string> savedAudio_;
};

}  // namespace menuvia::testing
