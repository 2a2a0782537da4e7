// The watch over the application that carries the services program: it ends the program only
// after the host, once seen, has been gone for the whole grace, and never for a host it has not
// seen yet.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "platform/desktop.h"
#include "platform/runloop.h"
#include "service/host_watch.h"
#include "tests/support/temp_session.h"

namespace menuvia::service {
namespace {

using platform::Seconds;

constexpr const char* kHost = "com.example.host";
constexpr Seconds kInterval{0.5};
constexpr Seconds kGrace{3};

class HostWatchTest : public menuvia::testing::SessionTest {
  protected:
    void SetUp() override { platform::setClock(clock_); }

    // Turns the main loop for that long on the manual clock; whether the watch ended meanwhile.
    bool endsWithin(Seconds span) {
        const Seconds until = clock_->now() + span;
        const int before = ended_;
        platform::RunLoop::main().runUntil([&] { return ended_ > before; }, span);
        clock_->advanceTo(until);
        return ended_ > before;
    }

    std::shared_ptr<platform::ManualClock> clock_ = std::make_shared<platform::ManualClock>();
    int ended_ = 0;
    HostWatch watch_{kHost, kInterval, kGrace, [this] { ++ended_; }};
};

TEST_F(HostWatchTest, AHostNeverSeenIsWaitedFor) {
    watch_.start();
    EXPECT_FALSE(endsWithin(kGrace * 10));
}

TEST_F(HostWatchTest, AHostThatWasSeenEndsTheProgramAfterTheWholeGrace) {
    const std::int32_t host = platform::desktop::addSimulatedApplication(kHost, "Host");
    watch_.start();
    ASSERT_FALSE(endsWithin(kInterval * 2));
    platform::desktop::removeRunningApplication(host);
    EXPECT_FALSE(endsWithin(kGrace - kInterval * 2));
    EXPECT_TRUE(endsWithin(kInterval * 3));
    EXPECT_EQ(ended_, 1);
}

// A host that comes back within the grace (its relaunch after sleep) starts the grace afresh.
TEST_F(HostWatchTest, AHostBackWithinTheGraceStartsItAfresh) {
    std::int32_t host = platform::desktop::addSimulatedApplication(kHost, "Host");
    watch_.start();
    ASSERT_FALSE(endsWithin(kInterval * 2));
    platform::desktop::removeRunningApplication(host);
    ASSERT_FALSE(endsWithin(kGrace - kInterval * 2));
    host = platform::desktop::addSimulatedApplication(kHost, "Host");
    ASSERT_FALSE(endsWithin(kInterval * 2));
    platform::desktop::removeRunningApplication(host);
    EXPECT_FALSE(endsWithin(kGrace - kInterval * 2));
    EXPECT_TRUE(endsWithin(kInterval * 3));
}

}  // namespace
}  // namespace menuvia::service
