/*
 * Tests the installation of the bundled Tool.scpt into the application's scripts folder through an
 * open panel. SetUp resolves that folder from the bundle identifier and stores the user's home as
 * NSNavLastRootDirectory. Each case then queues the panel answers, calls installToolScript, drains
 * the run loop, and compares the installed file byte for byte with the bundled one. A successful
 * installation removes the stored key, while a cancelled one leaves it in place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/app_delegate.h"
#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/folders.h"
#include "tests/app/commands/command_fixture.h"

namespace menuvia::testing {
namespace {

namespace fs = std::filesystem;

// Every queued panel must show this message, so a panel with other text fails the expectation.
constexpr const char* kPanelMessage = "Just press the OK button.";

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class InstallToolScriptTest : public CommandTest {
  protected:
    // The panel's last folder is seeded here so that the cases can tell whether the installation
    // cleared it.
    void SetUp() override {
        const auto folder =
            platform::folders::applicationScripts(platform::Bundle::main().bundleIdentifier());
        ASSERT_TRUE(folder.ok());
        scripts_ = *folder;
        setStandard("NSNavLastRootDirectory", home());
    }

    fs::path installed() const { return fs::path(scripts_) / "Tool.scpt"; }
    static std::string bundled() {
        return readText(fs::path(MENUVIA_BUNDLE_DIR) / "Contents/Resources/Tool.scpt");
    }

    std::string scripts_;
};

// Two panels are queued because choosing any folder other than the scripts folder brings the panel
// back; the folder chosen first must stay empty.
TEST_F(InstallToolScriptTest, AnotherFolderBringsThePanelBackUntilTheScriptsFolderIsChosen) {
    const auto elsewhere = makeFolder("Elsewhere");
    user().expectOpenPanel(kPanelMessage).choose(elsewhere);
    user().expectOpenPanel(kPanelMessage).choose(scripts_);
    app().installToolScript();
    drain();
    EXPECT_TRUE(agentSatisfied(user()));
    EXPECT_EQ(readText(installed()), bundled());
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_FALSE(platform::Defaults::standard().contains("NSNavLastRootDirectory"));
}

// The link resolves to the scripts folder, so the single queued panel is enough and the script
// lands there.
TEST_F(InstallToolScriptTest, TheScriptsFolderChosenThroughALinkIsTheScriptsFolder) {
    const auto link = fs::path(makeFolder("Links")) / "Scripts link";
    fs::create_directory_symlink(scripts_, link);
    user().expectOpenPanel(kPanelMessage).choose(link.string());
    app().installToolScript();
    drain();
    EXPECT_TRUE(agentSatisfied(user())) << "no second panel";
    EXPECT_EQ(readText(installed()), bundled());
    EXPECT_FALSE(platform::Defaults::standard().contains("NSNavLastRootDirectory"));
}

// After a cancel the seeded NSNavLastRootDirectory is still there, unlike after a successful
// installation.
TEST_F(InstallToolScriptTest, CancelEndsTheInstallationWithNothingCopied) {
    user().expectOpenPanel(kPanelMessage).cancel();
    app().installToolScript();
    drain();
    EXPECT_FALSE(fs::exists(installed()));
    EXPECT_TRUE(platform::Defaults::standard().contains("NSNavLastRootDirectory"));
}

// The old script is overwritten rather than kept or renamed.
TEST_F(InstallToolScriptTest, ASecondInstallationReplacesTheScript) {
    std::ofstream(installed()) << "on doShellScript(old)\nend doShellScript\n";
    user().expectOpenPanel(kPanelMessage).choose(scripts_);
    app().installToolScript();
    drain();
    EXPECT_EQ(readText(installed()), bundled());
}

// With no script installed, the openInTabby action shows a reminder alert first; pressing OK leads
// straight into the installation panel.
TEST_F(InstallToolScriptTest, OpenInTabbyAfterAgreeingStartsTheInstallation) {
    grant(home());
    user().expectAlert("Warm reminder").press("OK");
    user().expectOpenPanel(kPanelMessage).choose(scripts_);
    app().executeAction(platform::Dictionary{{"Action", "openInTabby"}, {"Path", home()}});
    drain();
    EXPECT_EQ(readText(installed()), bundled());
}

}  // namespace
}  // namespace menuvia::testing
