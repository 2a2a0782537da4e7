/*
 * Tests how openFile hands a file or folder to another application inside the sandbox. Peer
 * programs installed in the session record each argument vector they are started with, and
 * launches reads those records back. Most cases grant the home folder, enter the sandbox, call
 * openFile, and then compare the recorded launches with the items the desktop workspace reports as
 * opened. Terminals are reached through the installed script; other applications get a workspace
 * open followed by a launch by name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app_delegate.h"
#include "platform/bundle.h"
#include "platform/desktop.h"
#include "platform/folders.h"
#include "platform/sim/peers/peer_record.h"
#include "tests/app/commands/command_fixture.h"
#include "tests/app/support/app_processes.h"

namespace menuvia::testing {
namespace {

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;

// The argument vectors a stand-in was started with, sorted (the script runs them detached, so
// their order is not the order of the requests).
std::vector<Arguments> launches(const std::string& peer) {
    // An argument that is not a string is recorded as "?", so it shows up as a mismatch instead of
    // being dropped.
    std::vector<Arguments> all;
    for (const auto& record : platform::sim::peers::readRecords(peer)) {
        Arguments arguments;
        const auto& list = record["arguments"];
        for (std::size_t i = 0; i < list.size(); ++i) {
            arguments.push_back(list.at(i).stringValue().value_or("?"));
        }
        all.push_back(std::move(arguments));
    }
    std::sort(all.begin(), all.end());
    return all;
}

// Waits for at least count records; the cases then compare the exact list, so any extra launch
// still fails.
bool launchCountReaches(const std::string& peer, std::size_t count) {
    return eventually([&] { return launches(peer).size() >= count; });
}

class OpenInTest : public CommandTest {
  protected:
    // The script as the installation panel would have left it.
    static void installToolScript() {
        // Overwrites any earlier copy, so a case can install the script after it has already run a
        // request.
        const auto folder =
            platform::folders::applicationScripts(platform::Bundle::main().bundleIdentifier());
        ASSERT_TRUE(folder.ok());
        fs::copy_file(fs::path(MENUVIA_BUNDLE_DIR) / "Contents/Resources/Tool.scpt",
                      fs::path(*folder) / "Tool.scpt", fs::copy_options::overwrite_existing);
    }

    // An application in the session that claims no folders; its program is the terminal
    // stand-in, so it records its launches under its own name.
    static void installEditor() {
        // The bundle declares only txt documents, and its executable is a link to the Tabby peer's
        // program, so a workspace open of a folder goes through the open tool and its launches are
        // recorded under "Editor".
        const auto bundle = platform::desktop::sessionApplicationsFolder() / "Editor.app";
        fs::create_directories(bundle / "Contents/MacOS");
        std::ofstream(bundle / "Contents/Info.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleExecutable</key><string>Editor</string>
<key>CFBundleIdentifier</key><string>org.example.editor</string>
<key>CFBundlePackageType</key><string>APPL</string>
<key>CFBundleDocumentTypes</key><array><dict>
<key>CFBundleTypeExtensions</key><array><string>txt</string></array></dict></array>
</dict></plist>)";
        fs::create_symlink(fs::path(MENUVIA_PEERS_DIR) / "Tabby.app/Contents/MacOS/Tabby",
                           bundle / "Contents/MacOS/Editor");
    }

    std::vector<platform::desktop::OpenedItem> opened() const {
        return platform::desktop::openedItems();
    }
};

// Each folder goes to both terminals. The expected argument lists are {"open", folder} and
// {"--working-directory", folder}, sorted the same way as the recorded ones, so every name must
// arrive whole as a single argument.
TEST_F(OpenInTest, HostileFolderNamesReachTheTerminalsByteForByteAsOneArgument) {
    installPeer("Tabby.app");
    installPeer("Alacritty.app");
    installToolScript();
    std::vector<std::string> folders;
    // The names hold spaces, quotes, shell substitutions, separators, a newline and a leading
    // dash.
    for (const char* name : {"a b", "it's", "$(touch x)", "`id`", "a;b", "a|b", "new\nline", "-n",
                             "caf\xc3\xa9 'quoted' \"double\""}) {
        folders.push_back(makeFolder(std::string("hostile/") + name));
    }
    grant(home());
    enterSandbox();
    for (const auto& folder : folders) {
        app().openFile(folder, folder, "Tabby");
        app().openFile(folder, folder, "Alacritty");
    }
    ASSERT_TRUE(launchCountReaches("Tabby", folders.size()));
    ASSERT_TRUE(launchCountReaches("Alacritty", folders.size()));
    std::vector<Arguments> tabby;
    std::vector<Arguments> alacritty;
    for (const auto& folder : folders) {
        tabby.push_back({"open", folder});
        alacritty.push_back({"--working-directory", folder});
    }
    std::sort(tabby.begin(), tabby.end());
    std::sort(alacritty.begin(), alacritty.end());
    EXPECT_EQ(launches("Tabby"), tabby);
    EXPECT_EQ(launches("Alacritty"), alacritty);
    // A name such as "$(touch x)" that ran as a shell command would create x in one of these
    // folders.
    for (const auto& folder : {fs::current_path(), session_.home(), session_.home() / "hostile"}) {
        EXPECT_FALSE(fs::exists(folder / "x")) << folder;
    }
    EXPECT_TRUE(opened().empty()) << "the workspace hands no terminal a folder";
}

// The open tool hands the folder to Editor once, and the launch by name adds exactly one launch
// whose only argument is the folder.
TEST_F(OpenInTest, AFailedWorkspaceOpenRunsTheOpenToolOnceThenLaunchesByName) {
    installEditor();
    const auto folder = makeFolder("Project");
    grant(home());
    enterSandbox();
    app().openFile(folder, folder, "Editor");
    const auto items = opened();
    ASSERT_EQ(items.size(), 1U) << "only the open tool handed the folder over";
    EXPECT_EQ(items[0].item, folder);
    EXPECT_EQ(items[0].application, "Editor");
    ASSERT_TRUE(launchCountReaches("Editor", 1));
    const auto all = launches("Editor");
    EXPECT_EQ(std::count(all.begin(), all.end(), Arguments{folder}), 1);
}

// The file does not exist, so nothing is opened, yet Editor is still launched by name with an
// empty argument list.
TEST_F(OpenInTest, TheLaunchByNameFollowsEvenWhenTheOpenToolFails) {
    installEditor();
    const auto missing = home() + "/Gone.txt";
    grant(home());
    enterSandbox();
    app().openFile(missing, home(), "Editor");
    EXPECT_TRUE(opened().empty());
    ASSERT_TRUE(launchCountReaches("Editor", 1));
    EXPECT_EQ(launches("Editor"), (std::vector<Arguments>{{}}));
}

// A txt file matches Editor's document type, so the workspace opens it and Editor records one
// launch with the file as its argument.
TEST_F(OpenInTest, AnItemTheWorkspaceOpensNeedsNoOtherMeans) {
    installEditor();
    installToolScript();
    const auto file = writeFile("notes.txt");
    grant(home());
    enterSandbox();
    app().openFile(file, home(), "Editor");
    const auto items = opened();
    ASSERT_EQ(items.size(), 1U);
    EXPECT_EQ(items[0].item, file);
    ASSERT_TRUE(launchCountReaches("Editor", 1));
    EXPECT_EQ(launches("Editor"), (std::vector<Arguments>{{file}}));
}

// No grant is made here. Each request has a relative, empty or dash-leading file or path, and none
// of them opens anything or shows the user a panel.
TEST_F(OpenInTest, PathsThatAreNotAbsoluteOpenNothingAndAskForNoGrant) {
    installEditor();
    const auto folder = makeFolder("Project");
    enterSandbox();
    const std::vector<std::pair<std::string, std::string>> requests = {
        {"Project", folder}, {"-n", folder}, {"", folder},
        {folder, "Project"}, {folder, ""},   {folder, "-a"}};
    for (const auto& [file, path] : requests) {
        app().openFile(file, path, "Editor");
    }
    EXPECT_TRUE(opened().empty());
    EXPECT_TRUE(user().shown().empty()) << user().report();
}

TEST_F(OpenInTest, ARefusedGrantOpensNothing) {
    installEditor();
    const auto folder = makeFolder("Project");
    enterSandbox();
    user().expectOpenPanel().cancel();
    app().openFile(folder, folder, "Editor");
    EXPECT_TRUE(opened().empty());
}

// The first request has no script and the second has no Alacritty installed, so only the third
// request launches Tabby. The pause after draining gives any late detached launch time to be
// recorded before the exact comparison.
TEST_F(OpenInTest, WithoutTheScriptOrTheTerminalNothingRuns) {
    installPeer("Tabby.app");
    const auto folder = makeFolder("Project");
    grant(home());
    enterSandbox();
    app().openFile(folder, folder, "Tabby");  // no script installed yet
    installToolScript();
    app().openFile(folder, folder, "Alacritty");  // not installed
    app().openFile(folder, folder, "Tabby");
    ASSERT_TRUE(launchCountReaches("Tabby", 1));
    drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(launches("Tabby"), (std::vector<Arguments>{{"open", folder}}));
    EXPECT_TRUE(launches("Alacritty").empty());
}

}  // namespace
}  // namespace menuvia::testing
