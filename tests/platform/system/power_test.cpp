/*
 * Tests the simulated sleep path. A program gets the master port, finds the power manager through
 * that port and asks it for sleep. Each granted sleep is counted at once and announced to
 * observers as a workspace will-sleep notification. The fixture counts those notices while running
 * the main run loop. Control calls disable sleep or inject a failing step, and the tests check
 * that a refused or failed request neither counts a sleep nor sends a notice.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/notify.h"
#include "platform/power.h"
#include "platform/runloop.h"
#include "platform/system_control.h"
#include "platform/workspace.h"
#include "tests/support/temp_session.h"

namespace {

namespace power = platform::power;
namespace control = platform::system::control;
using control::SleepStep;
using menuvia::testing::SessionTest;

class PowerTest : public SessionTest {
  protected:
    PowerTest() {
        // Registered in the constructor, so notices sent at any point of a test body are counted.
        platform::Workspace::shared().notificationCenter().addObserver(
            std::string(platform::kWorkspaceWillSleepNotification), std::nullopt,
            [this](const platform::Notification&) { ++willSleepNotices; });
    }

    // Each step as a program takes them; the first failure's code, or kSuccess.
    static power::ReturnCode askForSleep() {
        power::Port port = 0;
        // A failing masterPort code is passed back unchanged, e.g. the injected 17 in the failure
        // cases.
        if (const auto code = power::masterPort(port); code != power::kSuccess) {
            return code;
        }
        const auto connection = power::findPowerManagement(port);
        // A missing connection has no code of its own, so kBadArgument is returned for it.
        return connection ? connection->requestSleep() : power::kBadArgument;
    }

    // Runs the main loop until the count is reached or five seconds pass; the tests rely on a true
    // result meaning the count was reached in time.
    bool waitForNotices(int count) {
        return platform::RunLoop::main().runUntil([&] { return willSleepNotices >= count; },
                                                  platform::Seconds(5));
    }

    int willSleepNotices = 0;
};

TEST_F(PowerTest, ASleepTellsTheRunningApplicationsAndIsCounted) {
    EXPECT_TRUE(power::isSleepEnabled());
    EXPECT_EQ(askForSleep(), power::kSuccess);
    // The count rises as the request returns, while the notice has to be waited for on the run
    // loop.
    EXPECT_EQ(control::sleepCount(), 1);
    EXPECT_TRUE(waitForNotices(1));
    EXPECT_EQ(askForSleep(), power::kSuccess);
    EXPECT_EQ(control::sleepCount(), 2);
    EXPECT_TRUE(waitForNotices(2));
}

TEST_F(PowerTest, ADisabledSleepIsRefusedWithoutANotice) {
    control::setSleepEnabled(false);
    EXPECT_FALSE(power::isSleepEnabled());
    EXPECT_EQ(askForSleep(), power::kNotPermitted);
    EXPECT_EQ(control::sleepCount(), 0);
    control::setSleepEnabled(true);
    EXPECT_TRUE(power::isSleepEnabled());
    EXPECT_EQ(askForSleep(), power::kSuccess);
    // Notices arrive in the order they were sent, so a notice of the refused sleep would be here
    // by now.
    EXPECT_TRUE(waitForNotices(1));
    // Runs the loop 0.2 s longer with a condition that never holds, so a late extra notice would
    // be counted before the check.
    platform::RunLoop::main().runUntil([] { return false; }, platform::Seconds(0.2));
    EXPECT_EQ(willSleepNotices, 1);
}

TEST_F(PowerTest, OnlyTheMasterPortLeadsToThePowerManager) {
    power::Port port = 0;
    ASSERT_EQ(power::masterPort(port), power::kSuccess);
    // Only the exact port from masterPort leads to the power manager; zero and the neighbouring
    // value find nothing.
    EXPECT_NE(port, 0u);
    EXPECT_TRUE(power::findPowerManagement(port).has_value());
    EXPECT_FALSE(power::findPowerManagement(0).has_value());
    EXPECT_FALSE(power::findPowerManagement(port + 1).has_value());
}

struct FailureCase {
    SleepStep step;
    power::ReturnCode code;
    bool portGiven;
    bool connectionFound;
    power::ReturnCode result;  // askForSleep's
};

TEST_F(PowerTest, AFailingStepStopsTheSleep) {
    // Failing at the master port returns its code and gives no port. Failing at the power manager
    // gives a port but no connection, hence kBadArgument. Failing at the request passes both
    // earlier steps and returns the request's code.
    const FailureCase cases[] = {
        {SleepStep::MasterPort, 17, false, false, 17},
        {SleepStep::PowerManager, 0, true, false, power::kBadArgument},
        {SleepStep::Request, -536870211, true, true, -536870211},
    };
    for (const auto& c : cases) {
        control::setSleepFailure(control::SleepFailure{c.step, c.code});
        power::Port port = 0;
        EXPECT_EQ(power::masterPort(port) == power::kSuccess, c.portGiven);
        EXPECT_EQ(port != 0, c.portGiven);
        EXPECT_EQ(power::findPowerManagement(port).has_value(), c.connectionFound);
        EXPECT_EQ(askForSleep(), c.result);
    }
    // No failed attempt counted a sleep, and once the failure is cleared with nullopt the next
    // request counts as the first.
    EXPECT_EQ(control::sleepCount(), 0);
    control::setSleepFailure(std::nullopt);
    EXPECT_EQ(askForSleep(), power::kSuccess);
    EXPECT_EQ(control::sleepCount(), 1);
}

}  // namespace
