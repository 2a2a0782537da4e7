// The companion-application stand-ins: installed in a session, launched by bundle identifier,
// they record the requests that reach them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/defaults.h"
#include "platform/notify.h"
#include "platform/pasteboard.h"
#include "platform/sim/peers/peer_record.h"
#include "platform/url.h"
#include "platform/workspace.h"
#include "tests/app/support/app_processes.h"

namespace menuvia {
namespace {

using platform::sim::peers::readRecords;
using testing::eventually;
using testing::installPeer;

// The flags are bits ORed together: the peers run in separate processes, and the notifications
// must reach them at once rather than wait until they are delivered later.
constexpr unsigned kToEveryone = platform::DeliverImmediately | platform::PostToAllSessions;

// Helpers for the peer tests. Peers write records that the test reads back, and they are launched
// by bundle identifier through the workspace.
class PeersProcessTest : public testing::AppProcessTest {
  protected:
    // Waits until the peer has made count records; the last one, or null.
    static platform::Value waitForRecord(const std::string& peer, std::size_t count) {
        // The records are read again on each poll, since the peer appends them from another
        // process.
        platform::Array records;
        eventually([&] {
            records = readRecords(peer);
            return records.size() >= count;
        });
        // Record count − 1 is the count-th one; a count of 2 gives records[1], the first record
        // after the launch. If polling ends with fewer records, a null Value comes back, so the
        // expectations fail instead of reading out of range.
        return records.size() >= count ? records[count - 1] : platform::Value();
    }
};

TEST_F(PeersProcessTest, CrateonTakesTheRequestsOfItsSuiteAtLaunchAndWhenTold) {
    // Installed before the launch, so that launching by bundle identifier can find the
    // application.
    installPeer("Crateon.app");
    auto& suite = platform::Defaults::suite("Q7RX2MZP9K.group.cn.orvane.Crateon");
    const platform::Value compress =
        platform::Dictionary{{"Files", "file:///a.txt"}, {"Type", "zip"}};
    // The request is stored before the launch; the first record must carry it, which shows the
    // peer reads its suite when it starts.
    suite.set("DicOfCompressFromFinderSync", compress);
    ASSERT_TRUE(
        platform::Workspace::shared().launchApplicationWithBundleIdentifier("cn.orvane.Crateon"));
    const auto launched = waitForRecord("Crateon", 1);
    EXPECT_EQ(launched["event"], platform::Value("launched"));
    EXPECT_EQ(launched["DicOfCompressFromFinderSync"], compress);
    // Exactly one running copy: the launch did not start a second instance.
    EXPECT_EQ(runningPids("cn.orvane.Crateon").size(), 1u);

    const platform::Value decompress = platform::Dictionary{{"Files", "file:///b.zip"}};
    // The second request is stored first, then the notification tells the running peer to read it,
    // so record 2 holds both the event and that request.
    suite.set("DicOfDecompressFromFinderSync", decompress);
    platform::DistributedNotificationCenter::shared().post("DecompressFromFinderSync", {}, {},
                                                           kToEveryone);
    const auto told = waitForRecord("Crateon", 2);
    EXPECT_EQ(told["event"], platform::Value("DecompressFromFinderSync"));
    EXPECT_EQ(told["request"], decompress);
}

// Without an installed application the launch says how to name one and leaves no request
// behind for a later start.
TEST_F(PeersProcessTest, FinderExtensionLaunchWithoutAnInstalledApplicationAsksForOne) {
    // With no application named, the extension exits with status 1.
    EXPECT_EQ(runFinderExtension({"launch", "--set", "Action=copyPath"}), 1);
    const auto lines = logLines();
    // The hint must come from the extension's own log lines, found by its program name.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const testing::LogLine& line) {
        return line.program == "finder-extension" &&
               line.message.find("pass --application") != std::string::npos;
    }));
    // A launch refused this way leaves no action stored in the group suite for a later start to
    // pick up.
    EXPECT_FALSE(platform::Defaults::suite("Q7RX2MZP9K.group.cn.orvane.Menuvia")
                     .contains("DicOfActionFromExtension"));
}

TEST_F(PeersProcessTest, GlimpsaTakesScreenshotsAndPinsTheImagesOnTheDragPasteboard) {
    installPeer("Glimpsa Pro.app");
    ASSERT_TRUE(platform::Workspace::shared().launchApplicationWithBundleIdentifier(
        "cn.orvane.GlimpsaPro"));
    // Waiting for the launch record means the notifications below find the peer already running.
    ASSERT_EQ(waitForRecord("Glimpsa", 1)["event"], platform::Value("launched"));

    auto& center = platform::DistributedNotificationCenter::shared();
    center.post("ScreenShotsByOrvaneGroup", {}, {}, kToEveryone);
    EXPECT_EQ(waitForRecord("Glimpsa", 2)["event"], platform::Value("ScreenShotsByOrvaneGroup"));

    // "a b.png" has a space, so its URL form must pass through the drag pasteboard exactly as
    // written here.
    const std::vector<std::string> images = {
        platform::Url::fileUrl(session_.writeFile("a b.png", "png").string()).string(),
        platform::Url::fileUrl(session_.writeFile("c.jpg", "jpg").string()).string()};
    auto drag = platform::Pasteboard::drag();
    // The pasteboard is cleared first, so the peer's record holds only these two URLs.
    drag.clearContents();
    drag.writeURLs(images);
    center.post("PinFromPasteboardByMenuvia", {}, {}, kToEveryone);
    const auto pinned = waitForRecord("Glimpsa", 3);
    EXPECT_EQ(pinned["event"], platform::Value("PinFromPasteboardByMenuvia"));
    // Both URLs come back in the order they were written.
    EXPECT_EQ(pinned["urls"], platform::Value(platform::Array{images[0], images[1]}));
}

TEST_F(PeersProcessTest, TheFinderExtensionCannotBeGivenAMalformedDictionary) {
    // Three malformed inputs: a --set with no '=', a --number whose value is not a number, and an
    // unknown command. Each must make the extension exit with a non-zero status.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"post", "--set", "no-equals-sign"},
          std::vector<std::string>{"leave", "--number", "Tag=many"},
          std::vector<std::string>{"dance"}}) {
        EXPECT_NE(runFinderExtension(arguments), 0) << arguments.front();
    }
    auto& group = platform::Defaults::suite("Q7RX2MZP9K.group.cn.orvane.Menuvia");
    // The suite is synchronized before the check, since the extension wrote to it from another
    // process.
    group.synchronize();
    EXPECT_FALSE(group.contains("DicOfActionFromExtension"));
}

}  // namespace
}  // namespace menuvia
