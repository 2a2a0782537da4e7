// The open tool in the desktop session: folders in Finder, files with their applications,
// applications launched once (or again with -n), and its errors.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "platform/desktop.h"
#include "platform/input.h"
#include "platform/pasteboard.h"
#include "platform/task.h"
#include "platform/workspace.h"
#include "tests/platform/desktop/desktop_fixture.h"

namespace {

using namespace platform;
using menuvia::testing::DesktopTest;
using menuvia::testing::fileUrl;
using menuvia::testing::readFile;
namespace stdfs = std::filesystem;

// DesktopTest sets up the desktop session each test runs in; open runs the built tool from
// MENUVIA_TOOLS_DIR with output captured for the checks on standard error.
class OpenTool : public DesktopTest {
  protected:
    TaskResult open(const std::vector<std::string>& arguments) {
        TaskOptions options;
        options.captureOutput = true;
        return runTask(MENUVIA_TOOLS_DIR "/open", arguments, options);
    }

    // Taken once per fixture and used to query running and frontmost applications.
    Workspace& workspace = Workspace::shared();
};

TEST_F(OpenTool, AFolderIsInFrontInFinderWhenTheToolReturns) {
    const auto destination = session_.home() / "Destination folder";
    stdfs::create_directories(destination);
    // With this process frontmost first, Finder being frontmost afterwards must come from the
    // tool.
    workspace.activateCurrentApplication();

    ASSERT_EQ(open({destination.string()}).exitStatus, 0);
    EXPECT_EQ(desktop::finderWindows().at(0).folder, destination);
    EXPECT_EQ(workspace.frontmostApplication()->bundleIdentifier, kFinderBundleIdentifier);
}

TEST_F(OpenTool, FinderCopiesIntoTheFolderItOpened) {
    const auto one = session_.writeFile("from/one.txt", "first");
    const auto two = session_.writeFile("from/two words.txt", "second");
    const auto destination = session_.home() / "to";
    stdfs::create_directories(destination);
    // A file of the same name already in the destination forces the paste to choose a new name.
    session_.writeFile("to/one.txt", "already here");
    // A Finder window on the home is opened first, so the paste lands in the destination only if
    // open brought that window in front.
    desktop::openFinderWindow(session_.home());

    ASSERT_EQ(open({destination.string()}).exitStatus, 0);
    auto board = Pasteboard::general();
    // Clearing first leaves only the two file URLs on the pasteboard.
    board.clearContents();
    board.writeURLs({fileUrl(one), fileUrl(two)});
    // Command-V down then up pastes into the frontmost Finder window.
    postEvent(Event::key(keycode::V, true, modifier::Command));
    postEvent(Event::key(keycode::V, false, modifier::Command));

    // The existing file is untouched, the clash gets a ' 2' suffix, and the sources remain, so the
    // paste copied rather than moved.
    EXPECT_EQ(readFile(destination / "one.txt"), "already here");
    EXPECT_EQ(readFile(destination / "one 2.txt"), "first");
    EXPECT_EQ(readFile(destination / "two words.txt"), "second");
    EXPECT_TRUE(stdfs::exists(one));
}

TEST_F(OpenTool, AFileWithoutApplicationIsRecordedAsOpened) {
    // Quotes and a pipe in the name check that the path reaches the record unaltered.
    const auto file = session_.writeFile("odd \"name\" | here.xyz", "x");
    ASSERT_EQ(open({file.string()}).exitStatus, 0);
    const auto opened = desktop::openedItems();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].item, file.string());
    // An empty application name records that no application took the file.
    EXPECT_EQ(opened[0].application, "");
}

TEST_F(OpenTool, ANamedApplicationGetsTheFile) {
    makeApplication(desktop::sessionApplicationsFolder(), "Code Editor", "com.example.code");
    const auto file = session_.writeFile("project/main.c", "int main;");
    ASSERT_EQ(open({"-a", "Code Editor", file.string()}).exitStatus, 0);

    const auto opened = desktop::openedItems();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].item, file.string());
    EXPECT_EQ(opened[0].application, "Code Editor");
    const auto running = workspace.runningApplications("com.example.code");
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(workspace.frontmostApplication()->pid, running[0].pid);
}

TEST_F(OpenTool, FinderByBundleIdentifierComesToTheFront) {
    workspace.activateCurrentApplication();
    ASSERT_EQ(open({"-b", "com.apple.finder"}).exitStatus, 0);
    EXPECT_EQ(workspace.frontmostApplication()->pid, desktop::finderPid());
}

TEST_F(OpenTool, ARunningApplicationIsActivatedUnlessANewInstanceIsAsked) {
    const auto bundle =
        makeApplication(desktop::sessionApplicationsFolder(), "Viewer", "com.example.viewer");
    // Launching by bundle path, then by identifier, then by name must all reach the same single
    // instance.
    ASSERT_EQ(open({bundle.string()}).exitStatus, 0);
    ASSERT_EQ(open({"-b", "com.example.viewer"}).exitStatus, 0);
    ASSERT_EQ(open({"-a", "Viewer"}).exitStatus, 0);
    const auto first = workspace.runningApplications("com.example.viewer");
    ASSERT_EQ(first.size(), 1u);

    // -n starts a second instance; the one listed second must be new and frontmost.
    ASSERT_EQ(open({"-n", bundle.string()}).exitStatus, 0);
    const auto both = workspace.runningApplications("com.example.viewer");
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(workspace.frontmostApplication()->pid, both[1].pid);
    EXPECT_NE(both[1].pid, first[0].pid);
}

TEST_F(OpenTool, OtherURLsAreHandedOnAndRecorded) {
    // Query characters must pass through unchanged.
    const std::string page = "https://example.com/tips?a=1&b=2";
    ASSERT_EQ(open({page}).exitStatus, 0);
    EXPECT_EQ(desktop::openedItems().at(0).item, page);
}

TEST_F(OpenTool, RevealShowsTheItemSelectedInFinder) {
    const auto file = session_.writeFile("shown/item.txt", "x");
    ASSERT_EQ(open({"-R", file.string()}).exitStatus, 0);
    const auto window = desktop::finderWindows().at(0);
    EXPECT_EQ(window.folder, file.parent_path());
    EXPECT_EQ(window.selection, std::vector<std::string>{"item.txt"});
    // Revealing only shows the item; it is not recorded as opened.
    EXPECT_TRUE(desktop::openedItems().empty());
}

// A path from outside goes after "--", so text that looks like an option is only ever an item.
TEST_F(OpenTool, AfterTheMarkerEveryArgumentIsAnItem) {
    makeApplication(desktop::sessionApplicationsFolder(), "Viewer", "com.example.viewer");
    // A folder named like the -a option with its argument shows whether -- really stops option
    // parsing.
    const auto folder = session_.home() / "-aViewer";
    stdfs::create_directories(folder);
    ASSERT_EQ(open({"--", folder.string()}).exitStatus, 0);
    EXPECT_EQ(desktop::finderWindows().at(0).folder, folder);

    // As an item, -aViewer is looked up as a path and is missing, so the tool fails and Viewer is
    // never launched.
    const auto result = open({"--", "-aViewer"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.standardError.find("-aViewer does not exist"), std::string::npos)
        << result.standardError;
    EXPECT_TRUE(workspace.runningApplications("com.example.viewer").empty());
}

// One misuse of the tool: a label that also names the test, the arguments, and text standard error
// must contain.
struct FailureCase {
    const char* what;
    std::vector<std::string> arguments;
    const char* message;  // part of standard error
};

void PrintTo(const FailureCase& failure, std::ostream* out) {
    *out << failure.what;
}

class OpenToolFailures : public OpenTool, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(OpenToolFailures, ExitWithStatusOneAndSayWhy) {
    const auto result = open(GetParam().arguments);
    EXPECT_EQ(result.exitStatus, 1) << GetParam().what;
    EXPECT_NE(result.standardError.find(GetParam().message), std::string::npos)
        << GetParam().what << ": " << result.standardError;
    // A failure must have no side effects: nothing opened and no Finder window.
    EXPECT_TRUE(desktop::openedItems().empty());
    EXPECT_TRUE(desktop::finderWindows().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenToolFailures,
    ::testing::Values(
        FailureCase{"nothing to open", {}, "Usage"},
        FailureCase{
            "a missing file", {"/no/such/file.txt"}, "The file /no/such/file.txt does not exist."},
        FailureCase{"an unknown application",
                    {"-a", "Nowhere", "/"},
                    "Unable to find application named 'Nowhere'"},
        FailureCase{"an unknown identifier", {"-b", "com.example.none"}, "com.example.none"},
        FailureCase{"both -a and -b", {"-a", "Finder", "-b", "com.apple.finder"}, "excludes"},
        FailureCase{"an unknown option", {"-x", "/"}, "-x"}),
    [](const ::testing::TestParamInfo<FailureCase>& test) {
        // Test names may hold only letters, digits and underscores, so every other character
        // becomes '_'; 'both -a and -b' becomes 'both__a_and__b'.
        std::string name = test.param.what;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

}  // namespace
