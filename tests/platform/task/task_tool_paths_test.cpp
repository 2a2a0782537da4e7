/*
 * Tests how a task's launch path becomes the program actually run. resolveToolPath swaps a fixed
 * set of platform tool paths for files of the same name in the tools folder and leaves every other
 * path as it is. toolsFolder takes MENUVIA_TOOLS_DIR from the environment when set, otherwise a
 * "tools" folder beside the main bundle when one exists, and otherwise the built-in
 * MENUVIA_TOOLS_DIR. runTask launches the swapped-in program and fails with the tool's name when
 * it is missing.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/task.h"
#include "tests/platform/bundle/bundle_fixture.h"
#include "tests/support/temp_session.h"

namespace {

using menuvia::testing::EnvironmentSetting;

class ToolPaths : public menuvia::testing::SessionTest {};

TEST_F(ToolPaths, PlatformToolsMapToTheStandInsAndOthersStay) {
    EnvironmentSetting tools("MENUVIA_TOOLS_DIR", "/opt/menuvia/tools");
    struct Case {
        std::string launchPath;
        std::filesystem::path program;
    };
    // Only exact paths are swapped: "/usr/bin/open2" shares a prefix with open and a bare "open"
    // shares its name, yet both stay, as do /bin/sh and osascript, which are not in the set.
    const Case cases[] = {
        {"/usr/bin/open", "/opt/menuvia/tools/open"},
        {"/usr/bin/sips", "/opt/menuvia/tools/sips"},
        {"/usr/bin/iconutil", "/opt/menuvia/tools/iconutil"},
        {"/usr/bin/say", "/opt/menuvia/tools/say"},
        {"/bin/mv", "/opt/menuvia/tools/mv"},
        {"/bin/rm", "/opt/menuvia/tools/rm"},
        {"/bin/sh", "/bin/sh"},
        {"/usr/bin/osascript", "/usr/bin/osascript"},
        {"/usr/bin/open2", "/usr/bin/open2"},
        {"open", "open"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::resolveToolPath(c.launchPath), c.program) << c.launchPath;
    }
}

TEST_F(ToolPaths, ToolsFolderBesideTheMainBundleComesNext) {
    EnvironmentSetting tools("MENUVIA_TOOLS_DIR", std::nullopt);
    const auto bundle = session_.root() / "Apps" / "MenuviaPro.app";
    std::filesystem::create_directories(bundle / "Contents");
    EnvironmentSetting main("MENUVIA_MAIN_BUNDLE", bundle.string());
    // With the variable cleared and no tools folder on disk beside MenuviaPro.app, the
    // compile-time folder is the answer; creating Apps/tools next to the bundle then makes it win,
    // so the choice depends on the folder existing, not only on the bundle path.
    EXPECT_EQ(platform::toolsFolder(), std::filesystem::path(MENUVIA_TOOLS_DIR));
    std::filesystem::create_directories(session_.root() / "Apps" / "tools");
    EXPECT_EQ(platform::toolsFolder(), session_.root() / "Apps" / "tools");
}

TEST_F(ToolPaths, PlatformToolRunsItsStandIn) {
    const auto folder = session_.root() / "tools";
    const auto record = session_.root() / "said.txt";
    std::filesystem::create_directories(folder);
    {
        std::ofstream say(folder / "say");
        say << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"" << record.string()
            << "\"\n";
    }
    // owner_all gives the script its execute bit; without it the launch itself would fail.
    std::filesystem::permissions(folder / "say", std::filesystem::perms::owner_all);
    EnvironmentSetting tools("MENUVIA_TOOLS_DIR", folder.string());

    const auto result = platform::runTask("/usr/bin/say", {"--", "it's $5 | ok"});
    ASSERT_TRUE(result.succeeded()) << result.launchError;
    EXPECT_EQ(menuvia::testing::readFile(record), "[--][it's $5 | ok]");
}

TEST_F(ToolPaths, MissingStandInFailsClearly) {
    EnvironmentSetting tools("MENUVIA_TOOLS_DIR", (session_.root() / "empty").string());
    const auto result = platform::runTask("/usr/bin/sips", {"-z", "16", "16", "a.png"});
    EXPECT_FALSE(result.launched);
    EXPECT_NE(result.launchError.find("sips"), std::string::npos);
}

}  // namespace
