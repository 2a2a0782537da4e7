// executeAction: which handler each "Action" reaches, the "Open in" names, bad dictionaries, and
// the common-path command the dispatcher carries out itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "app/access/grant_keeper_persist.h"
#include "app/action_dispatch.h"
#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/desktop.h"
#include "platform/folders.h"
#include "platform/log.h"
#include "tests/app/support/app_fixture.h"
#include "tests/app/support/finder_windows.h"

namespace menuvia {
namespace {

using testing::agentSatisfied;
using testing::AppTest;
using testing::finderFolders;

TEST(DispatchTable, ChoosesTheHandlerOfEachName) {
    const struct {
        const char* action;
        const char* handler;
    } cases[] = {
        {"createNewFile", "createNewFile:"},
        {"copyFilesTo", "sendFilesTo:isCopy: YES"},
        {"moveFilesTo", "sendFilesTo:isCopy: NO"},
        {"copyFilesToCustom", "sendFilesToCustom:isCopy: YES"},
        {"moveFilesToCustom", "sendFilesToCustom:isCopy: NO"},
        {"customIcon", "customIcon:"},
        {"cancelCustomIcon", "cancelCustomIcon:"},
        {"openCommonPath", "executeAction:"},
        {"cutSelectedFiles", "cutSelectedFiles:"},
        {"pasteSelectedFiles", "pasteSelectedFiles:"},
        {"hiddenSelectedFiles", "hiddenSelectedFiles:isHidden: YES"},
        {"unHiddenSelectedFiles", "hiddenSelectedFiles:isHidden: NO"},
        {"deleteDirectlySelectedFiles", "deleteDirectlySelectedFiles:"},
        {"hiddenAllFilesInPath", "hiddenAllFilesInPath:isHidden: YES"},
        {"unhiddenAllFilesInPath", "hiddenAllFilesInPath:isHidden: NO"},
        {"visibleInvisibleHiddenFiles", "visibleInvisibleHiddenFiles:"},
        {"openFileInIDEA", "openFile:inPath:withAppName:"},
        {"openInVSCode", "openFile:inPath:withAppName:"},
        {"openIn", "openFile:inPath:withAppName:"},
        {"pinbyGlimpsa", "pinbyGlimpsa:"},
        {"convertToWebp", "convertToWebp:"},
        {"convertToJPG", "convertToJPG:"},
        {"convertToPNG", "convertToPNG:"},
        {"addToCommonPath", "addToCommonPath:"},
        {"imageToIcnsForMac", "imageToIcnsForMac:"},
        {"imageToIconSetForMac", "imageToIconSetForMac:"},
        {"imageToIconSetForiOS", "imageToIconSetForiOS:"},
        {"getFileInformation", "getFileInformation:"},
        {"sendShortcutToDesktop", "sendShortcutToDesktop:"},
        {"sendFileByAirDrop", "sendFilesByAirDrop:"},
        {"createFolderByFileName", "createFolderByFileName:"},
        {"writePermissionToSelectedFiles", "writableAllFilesInPath:"},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(dispatchedHandler(each.action), each.handler) << each.action;
    }
}

TEST(DispatchTable, NamesAreComparedExactlyAndCaseSensitively) {
    for (const char* name :
         {"CreateNewFile", "createNewFile ", "createnewfile", "copyFiles", "copyFilesToo",
          "sendFilesByAirDrop", "writableAllFilesInPath", "OpenInVSCode", "openin", ""}) {
        EXPECT_EQ(dispatchedHandler(name), std::nullopt) << '"' << name << '"';
    }
}

TEST(DispatchTable, OpenInNamesTheApplicationAfterItsPrefix) {
    const struct {
        const char* action;
        const char* application;
    } cases[] = {
        {"openInVSCode", "Visual Studio Code"},
        {"openFileInIDEA", "IntelliJ IDEA"},
        {"openIniTerm2", "iTerm"},
        {"openInTerminal", "Terminal"},
        {"openFileInSublime Text", "Sublime Text"},
        {"openIn", ""},
        {"openInvscode", "vscode"},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(openInApplicationName(each.action), each.application) << each.action;
    }
}

platform::Value commonPath(const char* path) {
    platform::Value action = platform::Dictionary{{"Action", "openCommonPath"}};
    action.set("Path", path);
    return action;
}

class DispatchTest : public AppTest {
  protected:
    void SetUp() override { makeDelegate(); }
};

TEST_F(DispatchTest, BadDictionariesDoNothingAndSayWhyInOneLine) {
    enterApplicationSandbox();
    const struct {
        const char* what = nullptr;
        platform::Value action;
    } cases[] = {
        {"not a dictionary", platform::Array{platform::Value("openCommonPath")}},
        {"no dictionary at all", platform::Value()},
        {"no Action", platform::Dictionary{{"Path", "~/Documents"}}},
        {"Action a number", platform::Dictionary{{"Action", 8}, {"Path", "~"}}},
        {"no Path", platform::Dictionary{{"Action", "openCommonPath"}}},
        {"Path a number", platform::Dictionary{{"Action", "openCommonPath"}, {"Path", 1}}},
        {"Path empty", platform::Dictionary{{"Action", "openCommonPath"}, {"Path", ""}}},
        {"Tag a text",
         platform::Dictionary{{"Action", "createNewFile"}, {"Path", "/"}, {"Tag", "1"}}},
        {"empty selection",
         platform::Dictionary{{"Action", "cutSelectedFiles"}, {"SelectedFilesUrl", ""}}},
        {"no ToPath",
         platform::Dictionary{{"Action", "copyFilesTo"}, {"SelectedFilesUrl", "file:///a"}}},
        {"File not a text",
         platform::Dictionary{{"Action", "openInVSCode"}, {"Path", "/"}, {"File", 2}}},
        {"unknown name", platform::Dictionary{{"Action", "formatTheDisk"}}},
    };
    for (const auto& each : cases) {
        platform::log::Capture log;
        delegate().executeAction(each.action);
        drain();
        EXPECT_EQ(log.count(), 1u) << each.what;
    }
    EXPECT_TRUE(finderFolders().empty());
    EXPECT_TRUE(agent_->shown().empty()) << agent_->report();
}

TEST_F(DispatchTest, CommonPathOpensTheFolderBelowTheUsersHomeAfterAskingForIt) {
    const auto documents = makeFolder("Documents");
    enterApplicationSandbox();
    agent_->expectOpenPanel().choose(documents);
    delegate().executeAction(commonPath("~/Documents"));
    EXPECT_TRUE(agentSatisfied(*agent_));
    EXPECT_EQ(finderFolders(), std::vector<std::string>{documents});
    const auto grants = platform::Defaults::standard().dictionary(kCachedBookmarksKey);
    EXPECT_TRUE(grants.contains(documents));
}

TEST_F(DispatchTest, CommonPathTildeAloneIsTheHome) {
    storeGrant(home());
    enterApplicationSandbox();
    delegate().executeAction(commonPath("~"));
    EXPECT_EQ(finderFolders(), std::vector<std::string>{home()});
    EXPECT_TRUE(agent_->shown().empty());
}

TEST_F(DispatchTest, CommonPathOpensNothingWhenAccessIsRefused) {
    makeFolder("Documents");
    enterApplicationSandbox();
    agent_->expectOpenPanel().cancel();
    delegate().executeAction(commonPath("~/Documents"));
    EXPECT_TRUE(agentSatisfied(*agent_));
    EXPECT_TRUE(finderFolders().empty());
    EXPECT_TRUE(platform::Defaults::standard().dictionary(kCachedBookmarksKey).empty());
}

TEST_F(DispatchTest, OpenInTabbyWithoutTheScriptAsksAndCancelEndsTheCommand) {
    agent_->expectAlert("Warm reminder")
        .withInformativeText("Tabby requires AppleScript to be installed for normal use.")
        .press("Cancel");
    delegate().executeAction(platform::Dictionary{{"Action", "openInTabby"}, {"Path", home()}});
    EXPECT_TRUE(agentSatisfied(*agent_)) << "no installation panel follows";
    EXPECT_TRUE(platform::desktop::openedItems().empty());
}

TEST_F(DispatchTest, OpenInTabbyOrAlacrittyWithTheScriptInstalledAsksNothing) {
    const auto scripts =
        platform::folders::applicationScripts(platform::Bundle::main().bundleIdentifier());
    ASSERT_TRUE(scripts.ok());
    std::ofstream(*scripts + "/Tool.scpt") << "on doShellScript(command)\nend doShellScript\n";
    for (const char* action : {"openInTabby", "openFileInAlacritty"}) {
        delegate().executeAction(platform::Dictionary{{"Action", action}, {"Path", home()}});
    }
    EXPECT_TRUE(agent_->shown().empty()) << agent_->report();
}

}  // namespace
}  // namespace menuvia
