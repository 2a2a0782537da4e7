/*
 * Checks two things against stub bundles the fixture writes into the session's Applications
 * folder. Applications must be found by bundle identifier and by name, and the icon lookup must
 * pick an application whose name begins the given text, falling back to the generic icon name.
 */
#include "app/util/application_queries.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/workspace.h"
#include "tests/app/support/util_fixture.h"

namespace menuvia {
namespace {

using testing::UtilTest;

class ApplicationQueries : public UtilTest {};

TEST_F(ApplicationQueries, InstalledApplicationsAreFoundByIdentifierAndName) {
    installApplication("iTerm", "com.googlecode.iterm2");
    installApplication("Crateon", "cn.orvane.Crateon");

    EXPECT_TRUE(isApplicationInstalled("com.googlecode.iterm2"));
    EXPECT_TRUE(isApplicationInstalled("cn.orvane.Crateon"));
    EXPECT_FALSE(isApplicationInstalled("cn.orvane.glimpsa"));
    // An empty identifier does not count as installed.
    EXPECT_FALSE(isApplicationInstalled(""));

    EXPECT_EQ(bundleIdentifierForApplicationName("iTerm"), "com.googlecode.iterm2");
    // A name finds the same bundle with or without its .app suffix.
    EXPECT_EQ(bundleIdentifierForApplicationName("Crateon.app"), "cn.orvane.Crateon");
    EXPECT_EQ(bundleIdentifierForApplicationName("Glimpsa"), std::nullopt);
}

TEST_F(ApplicationQueries, ApplicationIconsMatchTheFirstNameThatBeginsTheText) {
    const std::string preview = installApplication("Preview", "com.apple.Preview");
    const std::string zed = installApplication("Zed", "dev.zed.Zed");
    installApplication(".Secret", "com.example.secret");

    const auto icon = applicationIconForName("Preview of the page");
    EXPECT_EQ(icon.name, preview);
    EXPECT_EQ(icon.representation, platform::Workspace::shared().iconForFile(preview));
    EXPECT_FALSE(icon.representation.empty());

    EXPECT_EQ(applicationIconForName("Zed editor").name, zed);
    // A bundle whose name starts with a dot is passed over, so the generic icon name comes back.
    EXPECT_EQ(applicationIconForName(".Secret place").name, "ApplicationIcon");  // hidden
    // Text shorter than an application's name does not match it: the whole name must begin the
    // text.
    EXPECT_EQ(applicationIconForName("Pre").name, "ApplicationIcon");
    EXPECT_EQ(applicationIconForName("Notes").name, "ApplicationIcon");
    EXPECT_TRUE(applicationIconForName("Notes").representation.empty());
}

}  // namespace
}  // namespace menuvia
