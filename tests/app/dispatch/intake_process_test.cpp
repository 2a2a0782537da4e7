// The three doors to executeAction with MenuviaPro running as its own process: the Finder
// extension's notification, its request left for the next launch, and a property-list file named
// on the command line; and a second instance, which makes the running one quit.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "platform/defaults.h"
#include "platform/notify.h"
#include "tests/app/support/app_processes.h"
#include "tests/app/support/finder_windows.h"

namespace menuvia {
namespace {

namespace fs = std::filesystem;
using testing::eventually;
using testing::kProcessTimeout;

// The group suite shared with the Finder extension, where a request left for the next launch waits
// under kRequestKey.
constexpr const char* kGroupSuite = "Q7RX2MZP9K.group.cn.orvane.Menuvia";
constexpr const char* kRequestKey = "DicOfActionFromExtension";
// Long enough for a preferences window that was going to open to have opened.
constexpr std::chrono::milliseconds kSettleTime{500};

class IntakeProcessTest : public testing::AppProcessTest {
  protected:
    void SetUp() override {
        // Documents is the folder openDocuments_ asks for, so it must exist before the application
        // starts.
        documents_ = home() + "/Documents";
        fs::create_directories(documents_);
        grantRoot();
        setStandardValue("MenuviaServiceProInstalled", true);
    }

    bool documentsShown() const { return testing::finderShows(documents_); }
    // Synchronizing first makes the read show what the other process wrote, rather than a cached
    // copy.
    static bool requestWaits() {
        auto& group = platform::Defaults::suite(kGroupSuite);
        group.synchronize();
        return group.contains(kRequestKey);
    }
    // Waits kSettleTime, then looks once; false only means no window showed within that time.
    bool showedPreferences(int pid) const {
        std::this_thread::sleep_for(kSettleTime);
        return findLog("MenuviaPro", "preferences window shown", pid).has_value();
    }

    // The extension helper turns these into an openCommonPath request for ~/Documents; each test
    // puts its mode word first (post, leave or launch) or adds more options.
    const std::vector<std::string> openDocuments_ = {"--set", "Action=openCommonPath", "--set",
                                                     "Path=~/Documents"};
    std::string documents_;
};

TEST_F(IntakeProcessTest, ANotifiedRequestRunsOnceAndASecondNoticeFindsNothing) {
    auto application = startMenuviaPro();
    const int pid = waitUntilListening();
    ASSERT_NE(pid, 0);
    auto arguments = openDocuments_;
    // "post" sends the request to the running application by notification.
    arguments.insert(arguments.begin(), "post");
    ASSERT_EQ(runFinderExtension(arguments), 0);
    ASSERT_TRUE(eventually([this] { return documentsShown(); }));
    // Taking the request removes it from the group suite, so it cannot run twice.
    EXPECT_FALSE(requestWaits());

    // Closing the windows first means a second opening of Documents would show.
    testing::closeFinderWindows();
    platform::DistributedNotificationCenter::shared().post("tellMenuviaProToDoFromExtension",
                                                           "cn.orvane.Menuvia.group", {},
                                                           platform::DeliverImmediately);
    // A notice with nothing waiting is answered in the log with "already taken" and opens nothing.
    ASSERT_TRUE(waitForLog("MenuviaPro", "already taken", pid));
    EXPECT_FALSE(documentsShown());
}

TEST_F(IntakeProcessTest, ARequestLeftWhileItDoesNotRunRunsAtTheNextStartInsteadOfThePreferences) {
    auto arguments = openDocuments_;
    // "leave" stores the request in the suite without telling anyone, so it waits there.
    arguments.insert(arguments.begin(), "leave");
    ASSERT_EQ(runFinderExtension(arguments), 0);
    ASSERT_TRUE(requestWaits());
    // It quits once nothing waits on its run loop any more, the delayed showing of the
    // preferences window included.
    const auto answers = session_.writeFile("answers.txt", "# nothing is asked\n").string();
    // The answers file answers nothing; with --quit-when-done the application exits by itself,
    // which gives an exit status to check.
    auto application = startMenuviaPro({"--answers", answers, "--quit-when-done"});
    const int pid = waitUntilListening();
    ASSERT_NE(pid, 0);
    ASSERT_TRUE(eventually([this] { return documentsShown(); }));
    EXPECT_FALSE(requestWaits());
    application->finish(kProcessTimeout);
    EXPECT_EQ(application->exitStatus(), 0);
    // At start the waiting request took the place of the preferences window.
    EXPECT_FALSE(findLog("MenuviaPro", "preferences window shown", pid).has_value());
}

TEST_F(IntakeProcessTest, TheExtensionCanStartItWithoutACommand) {
    auto arguments = openDocuments_;
    // "--only-launch" with the bundle path starts the application, and the Documents arguments
    // must then be ignored.
    arguments.insert(arguments.end(), {"--only-launch", "--application", bundlePath()});
    arguments.insert(arguments.begin(), "launch");
    ASSERT_EQ(runFinderExtension(arguments), 0);
    ASSERT_TRUE(waitForLog("MenuviaPro", "started by the Finder extension without a command"));
    const int pid = waitUntilListening();
    ASSERT_NE(pid, 0);
    EXPECT_FALSE(requestWaits());
    EXPECT_FALSE(showedPreferences(pid));
    EXPECT_TRUE(testing::finderFolders().empty());
}

// One case: the file's name, its text, and whether it should open Documents.
struct ActionFile {
    const char* name;
    std::string contents;
    bool runs;
};

class ActionFileTest : public IntakeProcessTest,
                       public ::testing::WithParamInterface<ActionFile> {};

TEST_P(ActionFileTest, AFileNamedOnTheCommandLineRunsOnlyWhenItHoldsOneActionDictionary) {
    const auto& file = GetParam();
    const auto path = session_.writeFile(file.name, file.contents).string();
    auto application = startMenuviaPro({path});
    const int pid = waitUntilListening();
    ASSERT_NE(pid, 0);
    if (file.runs) {
        EXPECT_TRUE(eventually([this] { return documentsShown(); }));
    } else {
        EXPECT_TRUE(waitForLog("MenuviaPro", "nothing done", pid));
        EXPECT_TRUE(testing::finderFolders().empty());
    }
    // Whether or not the file runs, a file the application cannot use must not end it.
    EXPECT_TRUE(processAlive(pid));
}

// Wraps a root element in the XML property-list header and plist element.
std::string propertyList(const std::string& root) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\">" + root + "</plist>";
}

constexpr const char* kOpenDocuments =
    "<dict><key>Action</key><string>openCommonPath</string><key>Path</key>"
    "<string>~/Documents</string></dict>";

// Only a dictionary root with a text Action runs: the same dictionary inside an array, old-style
// text and an integer Action are all refused.
INSTANTIATE_TEST_SUITE_P(
    Files, ActionFileTest,
    ::testing::Values(
        ActionFile{"action.plist", propertyList(kOpenDocuments), true},
        ActionFile{"array.plist",
                   propertyList(std::string("<array>") + kOpenDocuments + "</array>"), false},
        ActionFile{"text.plist", "Action = openCommonPath; Path = ~/Documents\n", false},
        ActionFile{"number.plist",
                   propertyList("<dict><key>Action</key><integer>7</integer></dict>"), false}),
    [](const auto& tested) {
        const std::string name = tested.param.name;
        return name.substr(0, name.find('.'));
    });

TEST_F(IntakeProcessTest, ASecondInstanceMakesTheRunningOneQuit) {
    auto first = startMenuviaPro();
    const int firstPid = waitUntilListening();
    ASSERT_NE(firstPid, 0);
    auto second = startMenuviaPro();
    // Waiting on the second process's pid makes sure the listener found is the new instance, not
    // the first.
    const int secondPid = waitUntilListening(second->pid());
    ASSERT_EQ(secondPid, second->pid());
    // The second start makes the first exit by itself, with status 0.
    first->finish(kProcessTimeout);
    EXPECT_EQ(first->exitStatus(), 0);
    // The new instance's notice went out before the first one quit on it; a notice posted now
    // reaches the new instance after it, and its answer shows that one was handled.
    platform::DistributedNotificationCenter::shared().post("tellMenuviaProToDoFromExtension",
                                                           "cn.orvane.Menuvia.group", {},
                                                           platform::DeliverImmediately);
    ASSERT_TRUE(waitForLog("MenuviaPro", "already taken", secondPid));
    EXPECT_TRUE(processAlive(secondPid)) << "its own notice does not end the new instance";
}

}  // namespace
}  // namespace menuvia
