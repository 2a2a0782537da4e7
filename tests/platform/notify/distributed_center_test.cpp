#include <gtest/gtest.h>
#include <unistd.h>

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <thread>

#include "platform/log.h"
#include "platform/session.h"
#include "platform/sim/notify/bus_protocol.h"
#include "tests/platform/notify/notify_fixture.h"

namespace menuvia::testing {
namespace {

using platform::Notification;
using platform::Seconds;

constexpr const char* kNoBusMessage = "no session bus";

TEST_F(NotifyTest, ObserversInThePostingProcessReceiveWhatMatches) {
    for (const auto& filterCase : filterCases()) {
        SCOPED_TRACE(filterCase.label);
        std::vector<std::string> received;
        const auto token = center().addObserver(
            filterCase.name, filterCase.object,
            [&](const Notification& n) { received.push_back(n.name + "/" + n.object); });
        for (const auto& posted : kFilterPosts) {
            center().post(posted.name, posted.object);
        }
        EXPECT_TRUE(received.empty()) << "delivered before the main loop ran";
        loop().drain();
        EXPECT_EQ(received, filterCase.expected);
        center().removeObserver(token);
    }
}

TEST_F(NotifyTest, DeliveryHappensOnTheMainLoopWhoeverPosts) {
    bool onMain = false;
    platform::Value userInfo;
    center().addObserver("FromWorker", kGroup, [&](const Notification& n) {
        onMain = loop().isCurrentThreadMain();
        userInfo = n.userInfo;
    });
    platform::Value sent;
    sent.set("Path", "/tmp/a b|c");
    platform::dispatchGlobal(
        [&center = center(), sent] { center.post("FromWorker", kGroup, sent); });
    ASSERT_TRUE(loop().runUntil([&] { return !userInfo.isNull(); }, Seconds(30)));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(userInfo, sent);
}

TEST_F(NotifyTest, SessionResetDropsObserversAndUndeliveredNotifications) {
    int calls = 0;
    center().addObserver("Ping", std::nullopt, [&](const Notification&) { ++calls; });
    center().post("Ping");
    platform::resetSession();
    center().addObserver("Ping", std::nullopt, [&](const Notification&) { calls += 10; });
    loop().drain();
    EXPECT_EQ(calls, 0);
}

TEST_F(NotifyTest, WithoutASessionBusDeliveryStaysInProcessAndOneLineSaysSo) {
    platform::log::Capture capture;
    SessionBusOverride noBus(std::nullopt);
    std::vector<std::string> received;
    center().addObserver("Local", std::nullopt,
                         [&](const Notification& n) { received.push_back(n.object); });
    EXPECT_FALSE(center().connectedToBus());
    center().post("Local", "one");
    center().post("Local", "two");
    EXPECT_FALSE(center().postToProcess(::getpid() + 1, "Local", "elsewhere"));
    EXPECT_TRUE(center().postToProcess(::getpid(), "Local", "here"));
    loop().drain();
    EXPECT_EQ(received, (std::vector<std::string>{"one", "two", "here"}));
    const auto lines = capture.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find(kNoBusMessage) != std::string::npos;
                            }),
              1);
}

// With no bus at the default address the line gives the session bus library's own words, as
// it did when the library was asked, though it is no longer loaded to find that out.
TEST_F(NotifyTest, WithoutABusTheLineGivesTheBusLibrarysOwnFailure) {
    SessionBusOverride noBus(std::nullopt);
    std::string libraryFailure = "(the library connected)";
    try {
        (void)sdbus::createSessionBusConnection();
    } catch (const sdbus::Error& error) {
        libraryFailure = error.what();
    }
    platform::log::Capture capture;
    EXPECT_FALSE(center().connectedToBus());
    EXPECT_TRUE(capture.contains("Distributed notifications: no session bus (" + libraryFailure +
                                 "); delivery stays in this process"))
        << libraryFailure;
}

TEST_F(NotifyTest, ResetReconnectsOnceTheBusIsBack) {
    MENUVIA_REQUIRE_SESSION_BUS();
    {
        SessionBusOverride noBus(std::nullopt);
        EXPECT_FALSE(center().connectedToBus());
    }
    EXPECT_TRUE(center().connectedToBus());
}

// A connection made ahead, while the program sets itself up, is the one its first observer
// listens on: a notification another connection posts once the observer exists arrives.
TEST_F(NotifyTest, AConnectionMadeAheadIsTheOneTheFirstObserverListensOn) {
    if (!bus_.running()) {
        GTEST_SKIP() << "no D-Bus session bus (" << bus_.failure() << ")";
    }
    center().connectAhead();
    std::vector<std::string> received;
    center().addObserver("Ahead", "raw",
                         [&](const Notification& n) { received.push_back(n.name); });
    EXPECT_TRUE(center().connectedToBus());

    auto connection = sdbus::createSessionBusConnection();
    auto emitter = sdbus::createObject(*connection, platform::sim::bus::kObjectPath);
    {
        auto signal =
            emitter->createSignal(platform::sim::bus::kInterface, platform::sim::bus::kMember);
        signal << std::string("Ahead") << std::string("raw") << std::vector<std::uint8_t>{}
               << std::uint32_t{0} << std::int32_t{1} << std::int32_t{0};
        emitter->emitSignal(signal);
    }
    // The sender stays connected until its notification arrived: the bus tells who sent it.
    ASSERT_TRUE(loop().runUntil([&] { return !received.empty(); }, Seconds(30)));
    EXPECT_EQ(received, std::vector<std::string>{"Ahead"});
}

// Without a bus, the line that says so is written where the centre is first used, as when it
// connects then: the log reads the same whichever way the connection was tried.
TEST_F(NotifyTest, WithoutABusAConnectionMadeAheadIsReportedOnceAtFirstUse) {
    platform::log::Capture capture;
    SessionBusOverride noBus(std::nullopt);
    center().connectAhead();
    center().connectAhead();  // tried once only
    platform::log::info("set-up done");
    std::vector<std::string> received;
    center().addObserver("Local", std::nullopt,
                         [&](const Notification& n) { received.push_back(n.object); });
    EXPECT_FALSE(center().connectedToBus());
    center().post("Local", "one");
    loop().drain();
    EXPECT_EQ(received, std::vector<std::string>{"one"});
    const auto lines = capture.lines();
    const auto isNoBus = [](const std::string& line) {
        return line.find(kNoBusMessage) != std::string::npos;
    };
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), isNoBus), 1);
    const auto setUp = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("set-up done") != std::string::npos;
    });
    EXPECT_LT(setUp - lines.begin(),
              std::find_if(lines.begin(), lines.end(), isNoBus) - lines.begin());
}

// A session that ends while a connection is still being made ahead drops it; the next use
// connects anew, reading the environment as it is then.
TEST_F(NotifyTest, ASessionResetDropsAConnectionBeingMadeAhead) {
    if (!bus_.running()) {
        GTEST_SKIP() << "no D-Bus session bus (" << bus_.failure() << ")";
    }
    {
        SessionBusOverride noBus(std::nullopt);
        center().connectAhead();
        platform::resetSession();
        EXPECT_FALSE(center().connectedToBus());
        center().connectAhead();  // no longer the first use: nothing to do
    }
    EXPECT_TRUE(center().connectedToBus());
}

TEST_F(NotifyTest, DirectedMessageToThisProcessIsDeliveredLocally) {
    std::vector<std::string> received;
    center().addObserver("org.menuvia.test.event", std::nullopt,
                         [&](const Notification& n) { received.push_back(n.object); });
    EXPECT_TRUE(center().postToProcess(::getpid(), "org.menuvia.test.event", "tap"));
    EXPECT_FALSE(center().postToProcess(0, "org.menuvia.test.event", "nobody"));
    loop().drain();
    EXPECT_EQ(received, std::vector<std::string>{"tap"});
}

// Messages from a connection that does not speak the protocol well are ignored or, with
// unreadable user information, delivered without it; nothing crashes.
TEST_F(NotifyTest, MalformedMessagesFromTheBusAreSurvived) {
    MENUVIA_REQUIRE_SESSION_BUS();
    std::vector<Notification> received;
    center().addObserver(std::nullopt, "raw",
                         [&](const Notification& n) { received.push_back(n); });

    auto connection = sdbus::createSessionBusConnection();
    auto emitter = sdbus::createObject(*connection, platform::sim::bus::kObjectPath);
    auto emit = [&](auto&&... arguments) {
        auto signal =
            emitter->createSignal(platform::sim::bus::kInterface, platform::sim::bus::kMember);
        (signal << ... << arguments);
        emitter->emitSignal(signal);
    };
    const std::int32_t anyProcess = 0;
    const std::int32_t sender = 1;
    emit(std::string("Truncated"), std::string("raw"));
    emit(std::int32_t{7}, std::string("raw"));
    emit(std::string("Garbled"), std::string("raw"),
         std::vector<std::uint8_t>{'b', 'p', 'l', 'i', 's', 't', '0', '0', 1, 2}, std::uint32_t{0},
         sender, anyProcess);
    emit(std::string("Sound"), std::string("raw"), std::vector<std::uint8_t>{}, std::uint32_t{3},
         sender, anyProcess);
    emitter.reset();
    connection.reset();

    ASSERT_TRUE(loop().runUntil([&] { return received.size() >= 2; }, Seconds(30)));
    loop().runOnce(Seconds(0.1));
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].name, "Garbled");
    EXPECT_TRUE(received[0].userInfo.isNull());
    EXPECT_EQ(received[1].name, "Sound");
}

}  // namespace
}  // namespace menuvia::testing
