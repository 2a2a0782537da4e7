// MenuviaPro run without a person, answering from a script: the settings window is driven with
// the same commands a person types, and the edits reach both stores; the Services switch starts
// one services program however often it is turned on.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/defaults.h"
#include "rules/app_group.h"
#include "tests/app/support/app_processes.h"

namespace menuvia {
namespace {

using testing::eventually;
using testing::kServiceIdentifier;

constexpr const char* kTextServices = "Text services (translate, QR code)";

class SettingsWindowProcess : public testing::AppProcessTest {
  protected:
    void SetUp() override {
        setStandardValue("MenuviaServiceProInstalled", true);
        setStandardValue("NotNeedRemindForTipAboutPopupMenuvia", true);
        setStandardValue("enableTextService", false);
        grantRoot();
    }

    std::string logText() const {
        std::string text;
        for (const auto& line : logLines()) {
            text += line.program + ": " + line.message + "\n";
        }
        return text;
    }

    std::string writeScript(const std::string& text) {
        const auto path = session_.root() / "answers.txt";
        std::ofstream(path) << text;
        return path.string();
    }
};

TEST_F(SettingsWindowProcess, AnAnswerScriptAddsRenamesAndSwitches) {
    std::filesystem::create_directories(home() + "/Projects");
    const std::string script = writeScript(std::string(R"(# the settings window opens at start
window -> tab "Common Path"; add
panel open -> choose ~/Projects
window -> rename 5 "Work"; move 5 1
window -> tab "General"; switch ")") + kTextServices +
                                           R"("; switch ")" + kTextServices + R"("; switch ")" +
                                           kTextServices + R"("
)");
    auto application = startMenuviaPro({"--answers", script, "--quit-when-done"});
    ASSERT_NE(waitUntilListening(), 0);

    ASSERT_TRUE(eventually([] {
        const auto list = standardValue("arrOfCommonPath");
        return list.size() == 5 && list.at(0)["displayName"] == platform::Value("Work");
    })) << standardValue("arrOfCommonPath").describe()
        << logText();
    const auto first = standardValue("arrOfCommonPath").at(0);
    EXPECT_EQ(first["realPath"], platform::Value("~/Projects"));
    // Published to the app-group store right after the standard store took it.
    EXPECT_TRUE(eventually([] {
        auto& group = platform::Defaults::suite(kGroupSuite);
        group.synchronize();
        const auto published = group.array("arrOfCommonPath");
        return published.size() == 5 && published[0]["displayName"] == platform::Value("Work");
    }));

    // On, off, on: the second start of the services program finds the first one running. The
    // program quits once the script and the work it started are done. Each services program it
    // launched is a running application from its launch until it ends, and logs before it ends,
    // so the two together name every one.
    application->finish(testing::kProcessTimeout);
    EXPECT_EQ(application->exitStatus(), 0) << logText();
    EXPECT_TRUE(standardValue("enableTextService").boolValue());
    const auto running = runningPids(kServiceIdentifier);
    std::set<int> started(running.begin(), running.end());
    for (const auto& line : logLines()) {
        if (line.program == "MenuviaService") {
            started.insert(line.pid);
        }
    }
    EXPECT_EQ(started.size(), 1u) << logText();
    EXPECT_FALSE(findLog("MenuviaPro", "answer script:").has_value())
        << findLog("MenuviaPro", "answer script:")->message;
}

}  // namespace
}  // namespace menuvia
