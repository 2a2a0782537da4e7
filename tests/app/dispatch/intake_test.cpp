// The three doors to executeAction inside the process: the Finder extension's notification, its
// request left for the launch, and an opened property-list file.

#include <gtest/gtest.h>

#include <string>

#include "app/constants.h"
#include "platform/defaults.h"
#include "platform/log.h"
#include "platform/notify.h"
#include "platform/sandbox.h"
#include "platform/ui/application.h"
#include "rules/app_group.h"
#include "tests/app/support/app_fixture.h"
#include "tests/app/support/finder_windows.h"

namespace menuvia {
namespace {

using testing::closeFinderWindows;
using testing::finderShows;

// Group-suite key under which a request waits. Tests put a dictionary here before notifying or
// launching, then check whether the request was taken out.
constexpr const char* kRequestKey = "DicOfActionFromExtension";

// Every test starts with a Documents folder that has a stored grant and a delegate, and only then
// enters the application sandbox. The requests below can then resolve that folder from inside the
// sandbox.
class IntakeTest : public testing::AppTest {
  protected:
    void SetUp() override {
        documents_ = makeFolder("Documents");
        storeGrant(documents_);
        makeDelegate();
        enterApplicationSandbox();
    }

    static platform::Value openDocuments() {
        // The request names the folder by its tilde path while finderShows checks the fixture's
        // full path, so a pass also shows that "~/Documents" resolved to the fixture's home.
        return platform::Dictionary{{"Action", "openCommonPath"}, {"Path", "~/Documents"}};
    }
    static platform::Defaults& group() { return platform::Defaults::suite(kGroupSuite); }
    // The notification carries the group object and an empty user-info dictionary, so whatever
    // runs is read from the group suite, not from the notice.
    void notify(const char* name) {
        delegate().tellMenuviaToDo(platform::Notification{name, kGroupNotificationObject, {}});
    }

    std::string documents_;
};

// The first notice runs the stored request and removes it. A second notice then finds nothing to
// run, opens no window, and leaves exactly one log line.
TEST_F(IntakeTest, ANotifiedRequestRunsOnceAndIsTakenFromTheStore) {
    group().set(kRequestKey, openDocuments());
    notify("tellMenuviaProToDoFromExtension");
    EXPECT_TRUE(finderShows(documents_));
    EXPECT_FALSE(group().contains(kRequestKey));

    closeFinderWindows();
    platform::log::Capture log;
    notify("tellMenuviaProToDoFromExtension");
    EXPECT_FALSE(finderShows(documents_)) << "a second notice for one request runs nothing";
    EXPECT_EQ(log.count(), 1u);
}

// Only the exact notice name triggers work. This one carries the group object but leaves the
// request in the store, opens nothing, and does not quit.
TEST_F(IntakeTest, OtherNoticesWithTheGroupObjectDoNothing) {
    group().set(kRequestKey, openDocuments());
    notify("tellMenuviaProToDoFromExtensionLater");
    EXPECT_FALSE(finderShows(documents_));
    EXPECT_TRUE(group().contains(kRequestKey));
    EXPECT_FALSE(platform::ui::Application::shared().isTerminated());
}

// The observer counts exit notices from any object. drain() lets pending deliveries arrive before
// the count is compared with 1.
TEST_F(IntakeTest, TheQuitNoticeTerminatesAndTellsTheServicesProgramToExit) {
    int exitNotices = 0;
    platform::DistributedNotificationCenter::shared().addObserver(
        "ExitService", std::nullopt, [&exitNotices](const auto&) { ++exitNotices; });
    notify("TellMenuviaToQuit");
    drain();
    EXPECT_TRUE(platform::ui::Application::shared().isTerminated());
    EXPECT_EQ(exitNotices, 1);
}

TEST_F(IntakeTest, ALaunchRunsTheWaitingRequestUnlessItOnlyAsksForTheStart) {
    group().set(kRequestKey, openDocuments());
    // takeLaunchAction returns true whenever a request was waiting, even one that runs nothing,
    // and false once the store is empty.
    EXPECT_TRUE(delegate().takeLaunchAction());
    EXPECT_TRUE(finderShows(documents_));
    EXPECT_FALSE(group().contains(kRequestKey));

    closeFinderWindows();
    auto startOnly = openDocuments();
    // With this marker present, even as an empty string, a launch removes the request from the
    // store but opens no folder.
    startOnly.set("OnlyLaunchMenuviaFromExtension", "");
    group().set(kRequestKey, startOnly);
    EXPECT_TRUE(delegate().takeLaunchAction());
    EXPECT_FALSE(finderShows(documents_));
    EXPECT_FALSE(group().contains(kRequestKey));

    EXPECT_FALSE(delegate().takeLaunchAction()) << "nothing waits any more";
}

// On the notice path the start-only marker, here true, has no effect, and the folder opens as
// usual.
TEST_F(IntakeTest, AStartOnlyRequestArrivingByNoticeRunsLikeAnyOther) {
    auto startOnly = openDocuments();
    startOnly.set("OnlyLaunchMenuviaFromExtension", true);
    group().set(kRequestKey, startOnly);
    notify("tellMenuviaProToDoFromExtension");
    EXPECT_TRUE(finderShows(documents_));
}

// Files reach the application the way the desktop hands them over: open to it in the sandbox.
class OpenedFileTest : public IntakeTest {
  protected:
    // Each written file goes through handedOver, which calls startAccessing so the sandboxed
    // delegate can open it. The missing file at 132 skips that step.
    std::string writeFile(const std::string& name, const std::string& contents) {
        return handedOver(session_.writeFile(name, contents).string());
    }
    std::string writePropertyList(const std::string& name, const platform::Value& root) {
        const auto path = (session_.home() / name).string();
        // This is EXPECT rather than ASSERT, so a failed write still reaches the open call and
        // fails there.
        EXPECT_TRUE(platform::writePropertyListFile(path, root, platform::PropertyListFormat::Xml));
        return handedOver(path);
    }
    static std::string handedOver(const std::string& path) {
        platform::startAccessing(path);
        return path;
    }
};

TEST_F(OpenedFileTest, AnOpenedActionFileRuns) {
    const auto file = writePropertyList("action.plist", openDocuments());
    EXPECT_TRUE(delegate().applicationOpenFile(file));
    EXPECT_TRUE(finderShows(documents_));
}

// The cases are a root array, old-style text, truncated XML, an empty file and an absent file.
TEST_F(OpenedFileTest, FilesWithoutOneActionDictionaryRunNothingAndAreStillAnswered) {
    const std::string files[] = {
        writePropertyList("array.plist", platform::Array{openDocuments()}),
        writeFile("text.plist", "Action = openCommonPath\n"),
        writeFile("truncated.plist", "<?xml version=\"1.0\"?><plist><dict><key>Action</key>"),
        writeFile("empty.plist", ""),
        (session_.home() / "missing.plist").string(),
    };
    for (const auto& file : files) {
        platform::log::Capture log;
        // The call returns true for every one of them and logs at least one line, while no folder
        // opens.
        EXPECT_TRUE(delegate().applicationOpenFile(file)) << file;
        EXPECT_GE(log.count(), 1u) << file;
    }
    EXPECT_FALSE(finderShows(documents_));
}

}  // namespace
}  // namespace menuvia
