/*
 * Tests the session's Finder extension state: the platform::system calls read it and show its
 * management interface, and the control calls set it, make showing the interface enable it, and
 * count the showings. The state is shared with a helper process of the same session and belongs to
 * whichever session is in use.
 */
#include <gtest/gtest.h>

#include "platform/session.h"
#include "platform/system.h"
#include "platform/system_control.h"
#include "platform/task.h"
#include "tests/support/temp_session.h"

namespace {

using menuvia::testing::SessionTest;
namespace control = platform::system::control;

class FinderExtensionTest : public SessionTest {
  protected:
    static bool helper(const std::vector<std::string>& arguments) {
        // Runs the test helper as a separate process and reports whether it succeeded.
        return platform::runTask(SYSTEM_TEST_HELPER, arguments).succeeded();
    }
};

TEST_F(FinderExtensionTest, IsOffUntilThePersonEnablesIt) {
    EXPECT_FALSE(platform::system::isFinderExtensionEnabled());
    control::setFinderExtensionEnabled(true);
    EXPECT_TRUE(platform::system::isFinderExtensionEnabled());
    control::setFinderExtensionEnabled(false);
    EXPECT_FALSE(platform::system::isFinderExtensionEnabled());
}

TEST_F(FinderExtensionTest, IsSharedWithTheOtherProcessesOfTheSession) {
    ASSERT_TRUE(helper({"extension", "on"}));
    EXPECT_TRUE(platform::system::isFinderExtensionEnabled());
    ASSERT_TRUE(helper({"extension", "off"}));
    EXPECT_FALSE(platform::system::isFinderExtensionEnabled());
}

TEST_F(FinderExtensionTest, AFreshSessionStartsWithItOff) {
    control::setFinderExtensionEnabled(true);
    control::setEnablesFinderExtensionWhenShown(true);
    platform::system::showFinderExtensionManagementInterface();
    {
        const menuvia::testing::TempSession fresh;
        // With a fresh session in place and reset, neither the earlier state nor the count is
        // seen.
        platform::resetSession();
        EXPECT_FALSE(platform::system::isFinderExtensionEnabled());
        EXPECT_EQ(control::finderExtensionManagementShownCount(), 0);
    }
    platform::resetSession();
    // Once fresh is gone and the session is reset again, the state enabled above reads back as on.
    EXPECT_TRUE(platform::system::isFinderExtensionEnabled());
}

TEST_F(FinderExtensionTest, ShowingTheManagementPageIsRecorded) {
    EXPECT_EQ(control::finderExtensionManagementShownCount(), 0);
    platform::system::showFinderExtensionManagementInterface();
    platform::system::showFinderExtensionManagementInterface();
    EXPECT_EQ(control::finderExtensionManagementShownCount(), 2);
    // Showing the interface alone does not enable the extension.
    EXPECT_FALSE(platform::system::isFinderExtensionEnabled());
}

TEST_F(FinderExtensionTest, APersonWhoEnablesItOnThePageTurnsItOn) {
    control::setEnablesFinderExtensionWhenShown(true);
    EXPECT_FALSE(platform::system::isFinderExtensionEnabled());
    platform::system::showFinderExtensionManagementInterface();
    EXPECT_TRUE(platform::system::isFinderExtensionEnabled());
    EXPECT_EQ(control::finderExtensionManagementShownCount(), 1);
}

}  // namespace
