// executeAction: which handler each "Action" reaches, the "Open in" names, bad dictionaries, and
// the common-path command the dispatcher carries out itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/access/grant_keeper_persist.h"
#include "app/action_dispatch.h"
#include "app/app_delegate.h"
#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/desktop.h"
#include "platform/folders.h"
#include "platform/log.h"
#include "platform/workspace.h"
#include "tests/app/support/app_fixture.h"
#include "tests/app/support/finder_windows.h"

namespace menuvia {
namespace {

using testing::agentSatisfied;
using testing::AppTest;
using testing::finderFolders;

// Each name reaches the operation that carries it out, with the flag the table gives it: a row
// wired to the wrong operation or the wrong flag fails here.
TEST(DispatchTable, ReachesTheOperationOfEachNameWithItsFlag) {
    using A = AppDelegate;
    // Copy and move share one handler and differ only by flag, true for copy and false for move;
    // hide and unhide, and the whole-folder hide and unhide, follow the same pattern.
    const DispatchedCommand copy{.flaggedHandler = &A::sendFilesTo, .flag = true};
    const DispatchedCommand move{.flaggedHandler = &A::sendFilesTo, .flag = false};
    const DispatchedCommand copyCustom{.flaggedHandler = &A::sendFilesToCustom, .flag = true};
    const DispatchedCommand moveCustom{.flaggedHandler = &A::sendFilesToCustom, .flag = false};
    const DispatchedCommand hide{.flaggedHandler = &A::hiddenSelectedFiles, .flag = true};
    const DispatchedCommand unhide{.flaggedHandler = &A::hiddenSelectedFiles, .flag = false};
    const DispatchedCommand hideAll{.flaggedHandler = &A::hiddenAllFilesInPath, .flag = true};
    const DispatchedCommand unhideAll{.flaggedHandler = &A::hiddenAllFilesInPath, .flag = false};
    // Builds the command for a handler that takes no flag; the designated initializer leaves every
    // other member at its default.
    const auto plain = [](void (A::*handler)(const ActionDictionary&)) {
        return DispatchedCommand{.handler = handler};
    };
    // Action names and handler names do not always match: "sendFileByAirDrop" reaches
    // sendFilesByAirDrop, "writePermissionToSelectedFiles" reaches writableAllFilesInPath, and
    // each open-in name, bare "openIn" included, shares openInStep.
    const struct {
        const char* action;
        DispatchedCommand command;
    } cases[] = {
        {"createNewFile", plain(&A::createNewFile)},
        {"copyFilesTo", copy},
        {"moveFilesTo", move},
        {"copyFilesToCustom", copyCustom},
        {"moveFilesToCustom", moveCustom},
        {"customIcon", plain(&A::customIcon)},
        {"cancelCustomIcon", plain(&A::cancelCustomIcon)},
        {"openCommonPath", plain(&A::openCommonPath)},
        {"cutSelectedFiles", plain(&A::cutSelectedFiles)},
        {"pasteSelectedFiles", plain(&A::pasteSelectedFiles)},
        {"hiddenSelectedFiles", hide},
        {"unHiddenSelectedFiles", unhide},
        {"deleteDirectlySelectedFiles", plain(&A::deleteDirectlySelectedFiles)},
        {"hiddenAllFilesInPath", hideAll},
        {"unhiddenAllFilesInPath", unhideAll},
        {"visibleInvisibleHiddenFiles", plain(&A::visibleInvisibleHiddenFiles)},
        {"openFileInIDEA", plain(&A::openInStep)},
        {"openInVSCode", plain(&A::openInStep)},
        {"openIn", plain(&A::openInStep)},
        {"pinbyGlimpsa", plain(&A::pinbyGlimpsa)},
        {"convertToWebp", plain(&A::convertToWebp)},
        {"convertToJPG", plain(&A::convertToJPG)},
        {"convertToPNG", plain(&A::convertToPNG)},
        {"addToCommonPath", plain(&A::addToCommonPath)},
        {"imageToIcnsForMac", plain(&A::imageToIcnsForMac)},
        {"imageToIconSetForMac", plain(&A::imageToIconSetForMac)},
        {"imageToIconSetForiOS", plain(&A::imageToIconSetForiOS)},
        {"getFileInformation", plain(&A::getFileInformation)},
        {"sendShortcutToDesktop", plain(&A::sendShortcutToDesktop)},
        {"sendFileByAirDrop", plain(&A::sendFilesByAirDrop)},
        {"createFolderByFileName", plain(&A::createFolderByFileName)},
        {"writePermissionToSelectedFiles", plain(&A::writableAllFilesInPath)},
    };
    for (const auto& each : cases) {
        const auto chosen = dispatchedCommand(each.action);
        // An absent entry stops this case at once, before the dereference on the next line.
        ASSERT_TRUE(chosen.has_value()) << each.action;
        EXPECT_TRUE(*chosen == each.command) << each.action;
    }
}

TEST(DispatchTable, NamesAreComparedExactlyAndCaseSensitively) {
    // Each name is a near miss of a real one: wrong case, a trailing space, all lower case, cut
    // short, extended, a handler's own spelling rather than the action's name, and empty; none may
    // match.
    for (const char* name :
         {"CreateNewFile", "createNewFile ", "createnewfile", "copyFiles", "copyFilesToo",
          "sendFilesByAirDrop", "writableAllFilesInPath", "OpenInVSCode", "openin", ""}) {
        // Quoting the name makes a trailing space or an empty string visible in a failure.
        EXPECT_FALSE(dispatchedCommand(name).has_value()) << '"' << name << '"';
    }
}

TEST(DispatchTable, OpenInNamesTheApplicationAfterItsPrefix) {
    // The text after "openIn" or "openFileIn" names the application, and a few suffixes map to a
    // full name; a suffix that differs only in case, as in "openInvscode", is not mapped and comes
    // back as written, a name may keep its space, and bare "openIn" gives an empty name.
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

// Path is set after the dictionary is built, so callers can pass any text, an empty one included.
platform::Value commonPath(const char* path) {
    platform::Value action = platform::Dictionary{{"Action", "openCommonPath"}};
    action.set("Path", path);
    return action;
}

class DispatchTest : public AppTest {
  protected:
    // Each test gets a new delegate before its body runs.
    void SetUp() override { makeDelegate(); }
};

TEST_F(DispatchTest, BadDictionariesDoNothingAndSayWhyInOneLine) {
    enterApplicationSandbox();
    // Every case fails in one way: no dictionary, a missing or mistyped Action, a required key
    // missing, mistyped or empty, a key the command needs that is absent, or an unknown name; each
    // must stop before anything is done.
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
        // Letting queued work run after each call means a line logged later by that action still
        // counts toward its total.
        drain();
        // Exactly one line per case: the reason is reported once, not once per failed read and
        // again as a summary.
        EXPECT_EQ(log.count(), 1u) << each.what;
    }
    // Over all the cases no Finder window opened and no panel or alert was shown; report()
    // explains a failure.
    EXPECT_TRUE(finderFolders().empty());
    EXPECT_TRUE(agent_->shown().empty()) << agent_->report();
}

TEST_F(DispatchTest, CommonPathOpensTheFolderBelowTheUsersHomeAfterAskingForIt) {
    // The folder exists but has no stored grant, so opening it asks through an open panel, which
    // the agent answers by choosing the folder.
    const auto documents = makeFolder("Documents");
    enterApplicationSandbox();
    agent_->expectOpenPanel().choose(documents);
    delegate().executeAction(commonPath("~/Documents"));
    EXPECT_TRUE(agentSatisfied(*agent_));
    EXPECT_EQ(finderFolders(), std::vector<std::string>{documents});
    // Choosing the folder stores a grant for it in the defaults under kCachedBookmarksKey, keyed
    // by its path.
    const auto grants = platform::Defaults::standard().dictionary(kCachedBookmarksKey);
    EXPECT_TRUE(grants.contains(documents));
}

TEST_F(DispatchTest, CommonPathTildeAloneIsTheHome) {
    // The stored grant on the home lets "~" open without a panel, so nothing is shown.
    storeGrant(home());
    enterApplicationSandbox();
    delegate().executeAction(commonPath("~"));
    EXPECT_EQ(finderFolders(), std::vector<std::string>{home()});
    EXPECT_TRUE(agent_->shown().empty());
}

TEST_F(DispatchTest, CommonPathOpensNothingWhenAccessIsRefused) {
    makeFolder("Documents");
    enterApplicationSandbox();
    // Cancelling the panel means no folder opens and no grant is stored.
    agent_->expectOpenPanel().cancel();
    delegate().executeAction(commonPath("~/Documents"));
    EXPECT_TRUE(agentSatisfied(*agent_));
    EXPECT_TRUE(finderFolders().empty());
    EXPECT_TRUE(platform::Defaults::standard().dictionary(kCachedBookmarksKey).empty());
}

// An application bundle in the session's Applications folder, so that "-a" could reach it.
void installApplication(const std::string& name, const std::string& bundleIdentifier) {
    // A minimal bundle: an Info.plist that gives the identifier and the executable's name, plus a
    // shell script as the executable, enough to be found by name and launched.
    const auto contents =
        platform::desktop::sessionApplicationsFolder() / (name + ".app") / "Contents";
    std::filesystem::create_directories(contents / "MacOS");
    std::ofstream(contents / "Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>"
        << bundleIdentifier
        << "</string><key>CFBundleExecutable</key><string>program</string></dict></plist>\n";
    std::ofstream(contents / "MacOS" / "program") << "#!/bin/sh\n";
    // owner_all gives the owner read, write and execute, so the script can run.
    std::filesystem::permissions(contents / "MacOS" / "program", std::filesystem::perms::owner_all);
}

// With the root grant, a "Path" that is no absolute path or file URL once reached the open
// tool as an option or an address. Every path and URL key is checked before a command runs.
TEST_F(DispatchTest, PathsThatAreNeitherAbsoluteNorFileUrlsAreRefusedAtTheDoor) {
    // The bundle's name is the one "-a" names in the option cases, so if a Path reached the open
    // tool as an option this bundle would launch, and the running-applications check below would
    // see it.
    installApplication("Crateon", "cn.orvane.Crateon");
    const auto work = makeFolder("Work");
    std::ofstream(work + "/keep.txt") << "keep";
    // With a grant on the root, no access check can stop these commands; only the check on the
    // path keys can.
    storeGrant("/");
    enterApplicationSandbox();
    const struct {
        const char* what;
        platform::Value action;
    } cases[] = {
        {"an option", commonPath("-aCrateon")},
        {"a web address", commonPath("https://example.org/x")},
        {"a relative path", commonPath("Documents")},
        {"a home-relative folder for a new file",
         platform::Dictionary{{"Action", "createNewFile"}, {"Path", "~/Work"}, {"Tag", 0}}},
        {"an option as the destination",
         platform::Dictionary{{"Action", "copyFilesTo"},
                              {"SelectedFilesUrl", "file://" + work + "/keep.txt"},
                              {"ToPath", "-R"}}},
        {"an option as the image",
         platform::Dictionary{{"Action", "imageToIcnsForMac"}, {"File", "-aCrateon"}}},
        {"an address among the selected files",
         platform::Dictionary{{"Action", "deleteDirectlySelectedFiles"},
                              {"SelectedFilesUrl", "file://" + work + "/keep.txt|https://x.org/"}}},
        {"a path where a URL belongs",
         platform::Dictionary{{"Action", "deleteDirectlySelectedFiles"},
                              {"SelectedFilesUrl", work + "/keep.txt"}}},
        {"an option among the cut files",
         platform::Dictionary{{"Action", "pasteSelectedFiles"}, {"CuttingFilesURL", "-a"}}},
        {"an unread paste folder",
         platform::Dictionary{{"Action", "pasteSelectedFiles"},
                              {"CuttingFilesURL", "file://" + work + "/keep.txt"},
                              {"PasteInPath", "-aCrateon"}}},
    };
    for (const auto& each : cases) {
        platform::log::Capture log;
        delegate().executeAction(each.action);
        drain();
        EXPECT_EQ(log.count(), 1u) << each.what;
        // The single line is the refusal itself.
        EXPECT_TRUE(log.contains("nothing done")) << each.what;
    }
    EXPECT_TRUE(finderFolders().empty());
    // Nothing was opened, the installed bundle is not running, and keep.txt survived the copy and
    // delete cases.
    EXPECT_TRUE(platform::desktop::openedItems().empty());
    EXPECT_TRUE(platform::Workspace::shared().runningApplications("cn.orvane.Crateon").empty());
    EXPECT_TRUE(std::filesystem::exists(work + "/keep.txt"));
    EXPECT_TRUE(agent_->shown().empty()) << agent_->report();
}

// "." and ".." are resolved where the path enters, so access is asked for the item that is
// acted on: "Work/sub/.." is Work itself, which the grant of Work does not let go.
TEST_F(DispatchTest, DotsAreResolvedBeforeAccessIsAsked) {
    // makeFolder returns the path of "sub", with Work made around it.
    const auto work = makeFolder("Work/sub");
    std::ofstream(home() + "/Work/keep.txt") << "keep";
    platform::Defaults::standard().set("enableDirectDeleteFiles", true);
    storeGrant(home() + "/Work");
    enterApplicationSandbox();
    // The panel expected is the request for Work itself, which the grant does not cover;
    // cancelling it must leave Work, keep.txt and sub in place.
    agent_->expectOpenPanel().cancel();

    delegate().executeAction(
        platform::Dictionary{{"Action", "deleteDirectlySelectedFiles"},
                             {"SelectedFilesUrl", "file://" + home() + "/Work/sub/.."}});

    EXPECT_TRUE(agentSatisfied(*agent_));
    EXPECT_TRUE(std::filesystem::exists(home() + "/Work/keep.txt"));
    // sub still exists, so neither the path as written nor its resolved form was deleted.
    EXPECT_TRUE(std::filesystem::is_directory(work));
}

TEST_F(DispatchTest, CommonPathsGivenAsFileUrlsOrWithDotsOpenTheFolderTheyName) {
    const auto work = makeFolder("Work/sub");
    storeGrant(home());
    enterApplicationSandbox();
    // The file URL resolves to Work, the tilde path to Work/sub, and the grant on the home covers
    // both, so neither call asks.
    delegate().executeAction(commonPath(("file://" + home() + "/Work/./sub/..").c_str()));
    delegate().executeAction(commonPath("~/Documents/../Work/sub"));
    // Front to back: the last opened is in front.
    EXPECT_EQ(finderFolders(), (std::vector<std::string>{work, home() + "/Work"}));
    EXPECT_TRUE(agent_->shown().empty()) << agent_->report();
}

TEST_F(DispatchTest, OpenInTabbyWithoutTheScriptAsksAndCancelEndsTheCommand) {
    // Without the script file, this open-in name warns first; pressing Cancel ends the command,
    // with no installation panel after it.
    agent_->expectAlert("Warm reminder")
        .withInformativeText("Tabby requires AppleScript to be installed for normal use.")
        .press("Cancel");
    delegate().executeAction(platform::Dictionary{{"Action", "openInTabby"}, {"Path", home()}});
    EXPECT_TRUE(agentSatisfied(*agent_)) << "no installation panel follows";
    EXPECT_TRUE(platform::desktop::openedItems().empty());
}

TEST_F(DispatchTest, OpenInTabbyOrAlacrittyWithTheScriptInstalledAsksNothing) {
    // The scripts folder belongs to the main bundle's identifier; a Tool.scpt with a doShellScript
    // handler placed there counts as the installed script.
    const auto scripts =
        platform::folders::applicationScripts(platform::Bundle::main().bundleIdentifier());
    // Without the folder there is nowhere to put the script, so the test stops.
    ASSERT_TRUE(scripts.ok());
    std::ofstream(*scripts + "/Tool.scpt") << "on doShellScript(command)\nend doShellScript\n";
    storeGrant(home());
    // Both names go through the script, and with the home granted neither shows a panel or alert.
    for (const char* action : {"openInTabby", "openFileInAlacritty"}) {
        delegate().executeAction(platform::Dictionary{{"Action", action}, {"Path", home()}});
    }
    EXPECT_TRUE(agent_->shown().empty()) << agent_->report();
}

}  // namespace
}  // namespace menuvia
