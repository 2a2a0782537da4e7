/*
 * Tests the in-process NotificationCenter, which calls its observers synchronously on the thread
 * that posts, with no main loop involved. The cases cover name and object filters, delivery from
 * another thread, and observers removed or added during a delivery. They also check that a private
 * centre and the shared one are independent, and that a session reset empties the shared centre.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/notify.h"
#include "platform/session.h"
#include "tests/platform/notify/notify_fixture.h"

namespace menuvia::testing {
namespace {

using platform::Notification;
using platform::NotificationCenter;

class NotificationCenterTest : public SessionTest {
  protected:
    NotificationCenter center_;
};

TEST_F(NotificationCenterTest, ObserversReceiveWhatMatchesTheirFilters) {
    for (const auto& filterCase : filterCases()) {
        SCOPED_TRACE(filterCase.label);
        // A fresh centre per filter case keeps observers of earlier cases from adding to received.
        NotificationCenter center;
        std::vector<std::string> received;
        center.addObserver(filterCase.name, filterCase.object, [&](const Notification& n) {
            received.push_back(n.name + "/" + n.object);
        });
        for (const auto& posted : kFilterPosts) {
            center.post(posted.name, posted.object);
        }
        EXPECT_EQ(received, filterCase.expected);
    }
}

TEST_F(NotificationCenterTest, DeliveryIsSynchronousOnThePostingThread) {
    std::thread::id deliveredOn;
    platform::Value userInfo;
    center_.addObserver("Ping", std::nullopt, [&](const Notification& n) {
        deliveredOn = std::this_thread::get_id();
        userInfo = n.userInfo;
    });
    platform::Value sent;
    sent.set("Count", 3);
    std::thread poster([&] {
        center_.post("Ping", {}, sent);
        // The delivering thread must already be recorded when post returns, and it must be this
        // poster thread.
        EXPECT_EQ(deliveredOn, std::this_thread::get_id());
    });
    poster.join();
    EXPECT_EQ(userInfo, sent);
}

TEST_F(NotificationCenterTest, ObserverRemovedDuringDeliveryIsNotCalled) {
    std::vector<std::string> calls;
    platform::ObserverToken second = 0;
    center_.addObserver("Ping", std::nullopt, [&](const Notification&) {
        calls.emplace_back("first");
        // During the first call, the second observer is removed and a new one added. The expected
        // {"first"} shows that neither is called for the post in progress.
        center_.removeObserver(second);
        center_.addObserver("Ping", std::nullopt,
                            [&](const Notification&) { calls.emplace_back("added"); });
    });
    second = center_.addObserver("Ping", std::nullopt,
                                 [&](const Notification&) { calls.emplace_back("second"); });
    center_.post("Ping");
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
}

TEST_F(NotificationCenterTest, RemovedObserverHearsNothingMore) {
    int calls = 0;
    const auto token =
        center_.addObserver(std::nullopt, std::nullopt, [&](const Notification&) { ++calls; });
    center_.post("One");
    center_.removeObserver(token);
    // A second removal of the same token must change nothing.
    center_.removeObserver(token);
    center_.post("Two");
    EXPECT_EQ(calls, 1);
}

TEST_F(NotificationCenterTest, CentresAreIndependent) {
    int sharedCalls = 0;
    int ownCalls = 0;
    NotificationCenter::shared().addObserver("Ping", std::nullopt,
                                             [&](const Notification&) { ++sharedCalls; });
    center_.addObserver("Ping", std::nullopt, [&](const Notification&) { ++ownCalls; });
    // Posting to center_ must not reach the observer registered on the shared centre.
    center_.post("Ping");
    EXPECT_EQ(ownCalls, 1);
    EXPECT_EQ(sharedCalls, 0);
}

TEST_F(NotificationCenterTest, SessionResetRemovesObserversOfTheSharedCentre) {
    int calls = 0;
    NotificationCenter::shared().addObserver("Ping", std::nullopt,
                                             [&](const Notification&) { ++calls; });
    // The reset must remove the shared centre's observers, so the post below finds none.
    platform::resetSession();
    NotificationCenter::shared().post("Ping");
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace menuvia::testing
