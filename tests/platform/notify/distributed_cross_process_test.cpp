/*
 * Checks distributed notifications between this test process and a separate peer program started
 * through ChildProcess. The peer takes a mode and arguments on its command line and prints "ready
 * ..." once its observers exist. For each delivery it prints "got|name|object|userInfo", and
 * posting kStop makes an observing peer exit. Tests start a peer, post through center(), post
 * kStop, then compare the peer's collected lines with lines built by gotLine, so the format here
 * must match what the peer prints.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>

#include "platform/runloop.h"
#include "tests/platform/notify/child_process.h"
#include "tests/platform/notify/notify_fixture.h"

namespace menuvia::testing {
namespace {

using platform::Notification;
using platform::Seconds;
using namespace std::chrono_literals;

constexpr const char* kStop = "org.menuvia.test.stop";
constexpr auto kPatience = 30s;

// "*" is how a missing filter is written on the peer's command line.
std::string filterArgument(const std::optional<std::string>& filter) {
    return filter ? *filter : "*";
}

// What the peer reported receiving, less the stop request that ends it.
std::vector<std::string> receivedLines(const std::vector<std::string>& lines) {
    const std::string stop = std::string("got|") + kStop + "|";
    std::vector<std::string> got;
    for (const auto& line : lines) {
        // rfind(x, 0) == 0 is a starts-with test: keep delivery lines, but not the one for kStop.
        if (line.rfind("got|", 0) == 0 && line.rfind(stop, 0) != 0) {
            got.push_back(line);
        }
    }
    return got;
}

std::string gotLine(const std::string& name, const std::string& object,
                    const platform::Value& userInfo) {
    // Must match the peer's own output format, including userInfo.describe() for the user
    // information.
    return "got|" + name + "|" + object + "|" + userInfo.describe();
}

class CrossProcessTest : public NotifyTest {
  protected:
    // Every test of this fixture needs a running session bus.
    void SetUp() override { MENUVIA_REQUIRE_SESSION_BUS(); }

    // Starts a peer and waits until its observers are in place.
    std::unique_ptr<ChildProcess> startPeer(const std::vector<std::string>& arguments) {
        auto peer = std::make_unique<ChildProcess>(NOTIFY_PEER_PATH, arguments);
        // Posting before "ready" could be missed by the peer, so the wait happens before any peer
        // is handed back.
        auto ready = peer->waitForLine("ready ", kPatience);
        EXPECT_TRUE(ready.has_value()) << "the peer did not get ready";
        return peer;
    }
};

TEST_F(CrossProcessTest, ObserverInAnotherProcessReceivesByNameAndObject) {
    platform::Value userInfo;
    userInfo.set("ToPath", "/Users/tester/Desktop");
    userInfo.set("Count", 2);
    for (const auto& filterCase : filterCases()) {
        SCOPED_TRACE(filterCase.label);
        auto peer = startPeer(
            {"observe", filterArgument(filterCase.name), filterArgument(filterCase.object)});
        for (const auto& posted : kFilterPosts) {
            // DeliverImmediately is passed on every filter post; kStop is posted after them.
            center().post(posted.name, posted.object, userInfo, platform::DeliverImmediately);
        }
        center().post(kStop);
        std::vector<std::string> expected;
        for (const auto& entry : filterCase.expected) {
            const auto slash = entry.find('/');
            // Each expected "name/object" entry splits at its first slash; "Ping/group" becomes
            // gotLine("Ping", "group", userInfo).
            expected.push_back(gotLine(entry.substr(0, slash), entry.substr(slash + 1), userInfo));
        }
        EXPECT_EQ(receivedLines(peer->finish(kPatience)), expected);
        EXPECT_EQ(peer->exitStatus(), 0);
    }
}

TEST_F(CrossProcessTest, NotificationFromAnotherProcessArrivesOnTheMainLoop) {
    std::vector<Notification> received;
    bool onMain = false;
    center().addObserver(std::nullopt, kGroup, [&](const Notification& n) {
        onMain = loop().isCurrentThreadMain();
        received.push_back(n);
    });
    // The trailing Key=Value arguments become the posted user information, which the checks below
    // read back.
    ChildProcess poster(NOTIFY_PEER_PATH, {"post", "tellMenuviaProToDoFromExtension", kGroup,
                                           "Action=copyFilesTo", "ToPath=/tmp/a b"});
    ASSERT_TRUE(loop().runUntil([&] { return !received.empty(); }, Seconds(30)));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(received[0].name, "tellMenuviaProToDoFromExtension");
    EXPECT_EQ(received[0].object, kGroup);
    EXPECT_EQ(received[0].userInfo["Action"].stringValue(), "copyFilesTo");
    EXPECT_EQ(received[0].userInfo["ToPath"].stringValue(), "/tmp/a b");
    // finish reaps the poster so its exit status can be checked.
    poster.finish(kPatience);
    EXPECT_EQ(poster.exitStatus(), 0);
}

struct ClockCase {
    const char* label;
    bool manual;
};

// Lets gtest print a case by its label in failure messages.
void PrintTo(const ClockCase& clockCase, std::ostream* out) {
    *out << clockCase.label;
}

class NestedLoopTest : public CrossProcessTest, public ::testing::WithParamInterface<ClockCase> {};

// A modal alert runs a nested loop; a notification another process posts meanwhile is
// delivered inside it, before the modal run returns.
TEST_P(NestedLoopTest, NestedModalLoopKeepsDeliveringDistributedNotifications) {
    // The manual clock case checks that delivery inside the nested run happens even with that
    // clock set.
    if (GetParam().manual) {
        platform::setClock(std::make_shared<platform::ManualClock>());
    }
    std::vector<std::string> events;
    center().addObserver("ExitService", std::nullopt,
                         [&](const Notification&) { events.emplace_back("delivered"); });
    std::unique_ptr<ChildProcess> poster;
    bool modalFinished = false;
    // The block runs on the main loop and plays the modal: it starts the poster, then runs a
    // nested loop until the observer has added "delivered".
    loop().post([&] {
        events.emplace_back("modal starts");
        poster = std::make_unique<ChildProcess>(
            NOTIFY_PEER_PATH, std::vector<std::string>{"post", "ExitService", ""});
        // events already holds "modal starts", so a size above 1 means the delivery happened
        // inside this nested run.
        const bool answered = loop().runUntil([&] { return events.size() > 1; }, Seconds(30));
        events.emplace_back(answered ? "modal ends" : "modal timed out");
        modalFinished = true;
    });
    // The outer wait is longer than the inner 30 seconds, so an inner timeout is still recorded as
    // "modal timed out" instead of failing here.
    ASSERT_TRUE(loop().runUntil([&] { return modalFinished; }, Seconds(60)));
    EXPECT_EQ(events, (std::vector<std::string>{"modal starts", "delivered", "modal ends"}));
}

INSTANTIATE_TEST_SUITE_P(Clocks, NestedLoopTest,
                         ::testing::Values(ClockCase{"SystemClock", false},
                                           ClockCase{"ManualClock", true}),
                         [](const ::testing::TestParamInfo<ClockCase>& param) {
                             return std::string(param.param.label);
                         });

// The posting process hears its own notification once: from the local post, not again when
// the bus hands it back. The peer's reply comes after that echo, so waiting for it is enough.
TEST_F(CrossProcessTest, PostingProcessObserversReceiveExactlyOnce) {
    int pings = 0;
    std::vector<Notification> pongs;
    center().addObserver("Ping", std::nullopt, [&](const Notification&) { ++pings; });
    center().addObserver("Pong", std::nullopt, [&](const Notification& n) { pongs.push_back(n); });
    auto peer = startPeer({"reply", "Ping", "Pong"});
    platform::Value userInfo;
    userInfo.set("Round", 1);
    center().post("Ping", kGroup, userInfo);
    ASSERT_TRUE(loop().runUntil([&] { return !pongs.empty(); }, Seconds(30)));
    // One more short run gives a late duplicate Ping the chance to arrive before pings is counted.
    loop().runOnce(Seconds(0.1));
    EXPECT_EQ(pings, 1);
    ASSERT_EQ(pongs.size(), 1u);
    EXPECT_EQ(pongs[0].object, kGroup);
    EXPECT_EQ(pongs[0].userInfo, userInfo);
    center().post(kStop);
    peer->finish(kPatience);
}

TEST_F(CrossProcessTest, DirectedMessageReachesOnlyItsProcess) {
    const std::string name = "org.menuvia.test.event";
    // Both peers observe the same name, so only the process id decides who receives the message.
    auto target = startPeer({"observe", name, "*"});
    auto bystander = startPeer({"observe", name, "*"});
    platform::Value event;
    event.set("Button", 2);
    EXPECT_TRUE(center().postToProcess(target->pid(), name, "tap", event));
    // One broadcast kStop ends both peers.
    center().post(kStop);
    EXPECT_EQ(receivedLines(target->finish(kPatience)),
              std::vector<std::string>{gotLine(name, "tap", event)});
    EXPECT_TRUE(receivedLines(bystander->finish(kPatience)).empty());
}

// Needs no bus: the peer is started without one.
TEST_F(NotifyTest, ProcessWithoutASessionBusDeliversToItselfAndSaysSoOnce) {
    // The peer's environment lacks DBUS_SESSION_BUS_ADDRESS, so it must report connected=0 and
    // still hear its own two posts.
    ChildProcess peer(NOTIFY_PEER_PATH, {"offline", "Solo"},
                      {{"DBUS_SESSION_BUS_ADDRESS", std::nullopt}});
    const auto lines = peer.finish(kPatience);
    EXPECT_EQ(peer.exitStatus(), 0);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "connected=0"), lines.end());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("no session bus") != std::string::npos;
                            }),
              1);
    EXPECT_EQ(receivedLines(lines),
              (std::vector<std::string>{gotLine("Solo", "offline", {}),
                                        gotLine("Solo", "offline again", {})}));
}

}  // namespace
}  // namespace menuvia::testing
