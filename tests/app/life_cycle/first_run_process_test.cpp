// MenuviaPro's first run in a fresh home, as the README's settings example makes it: the home
// gets the desktop's usual folders, and a run from an answer script with --quit-when-done ends
// by itself once the script and what it started are done.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/app/support/app_processes.h"

namespace menuvia {
namespace {

namespace fs = std::filesystem;
using testing::kProcessTimeout;

class FirstRunTest : public testing::AppProcessTest {
  protected:
    int runScript(const std::string& script, bool quitWhenDone) {
        const auto file = session_.writeFile("edit.txt", script).string();
        std::vector<std::string> arguments{"--answers", file};
        if (quitWhenDone) {
            arguments.emplace_back("--quit-when-done");
        }
        testing::ChildProcess application(menuviaProExecutable(), arguments);
        application.finish(kProcessTimeout);
        return application.exitStatus();
    }
};

TEST_F(FirstRunTest, AScriptedRunEndsOnceItsScriptAndWorkAreDone) {
    const std::string projects = home() + "/Projects";
    fs::create_directories(projects);
    // The reminders of a first start come first (the fixture already answered the extension's).
    setStandardValue("ShownEnableExtensionAlert", false);
    const int status = runScript(
        "alert * times 2 -> cancel\n"
        "window -> tab \"Common Path\"; add\n"
        "panel open -> choose " +
            projects +
            "\n"
            "window -> rename 5 \"Work\"; move 5 1\n",
        true);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(waitForLog("MenuviaPro", "the answer script is done and so is its work"));
    const auto first = standardValue("arrOfCommonPath").at(0);
    EXPECT_EQ(first["realPath"].stringValue(), "~/Projects");
    EXPECT_EQ(first["displayName"].stringValue(), "Work");
}

TEST_F(FirstRunTest, AFreshHomeGetsTheUsualFolders) {
    EXPECT_EQ(runScript("", true), 0);
    for (const char* folder : {"Desktop", "Documents", "Downloads", "Library", "Movies", "Music",
                               "Pictures", "Public"}) {
        EXPECT_TRUE(fs::is_directory(home() + "/" + folder)) << folder;
    }
}

}  // namespace
}  // namespace menuvia
