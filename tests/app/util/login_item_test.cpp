/*
 * Checks that the application counts as a login item only when its own bundle path is listed, and
 * not when another copy of the program is. Adding appends to the list, and removing takes out only
 * the application's own entry. Matching a list entry resolves it to a location first.
 */
#include "app/util/login_item.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/bundle.h"
#include "platform/workspace.h"
#include "tests/app/support/util_fixture.h"

namespace menuvia {
namespace {

using testing::UtilTest;

class LoginItems : public UtilTest {
  protected:
    static platform::Bundle mainBundle() { return platform::Bundle::main(); }
    static std::string mainPath() { return mainBundle().bundlePath().string(); }
};

TEST_F(LoginItems, TheApplicationIsALoginItemOnlyAtItsOwnPath) {
    EXPECT_FALSE(isLoginItem(mainBundle()));
    // The second copy has its own path and identifier, and listing it must not make the running
    // bundle count.
    const std::string otherCopy = installApplication("Menuvia Tests", "cn.orvane.MenuviaPro.tests");
    platform::addLoginItem(otherCopy);
    EXPECT_FALSE(isLoginItem(mainBundle()));

    addToLoginItems(mainBundle());
    EXPECT_TRUE(isLoginItem(mainBundle()));
    // Adding appends after the item already there and leaves that item in place.
    EXPECT_EQ(platform::loginItems(), (std::vector<std::string>{otherCopy, mainPath()}));
}

TEST_F(LoginItems, RemovingTakesOutOnlyTheApplicationsOwnItem) {
    const std::string other = installApplication("Other", "com.example.other");
    platform::addLoginItem(other);
    addToLoginItems(mainBundle());

    removeFromLoginItems(mainBundle());
    EXPECT_FALSE(isLoginItem(mainBundle()));
    EXPECT_EQ(platform::loginItems(), std::vector<std::string>{other});

    removeFromLoginItems(mainBundle());  // nothing left to remove
    EXPECT_EQ(platform::loginItems(), std::vector<std::string>{other});
}

TEST_F(LoginItems, ItemsResolveToTheirLocationAndItemsLeadingNowhereArePassedOver) {
    const std::string link = session_.root().string() + "/link to app";
    std::filesystem::create_directory_symlink(mainPath(), link);
    const LoginItemList list = {session_.root().string() + "/gone.app", link + "/", mainPath()};
    // The symlink with a trailing slash resolves to the bundle path and is returned as spelled,
    // ahead of the exact path later in the list. The missing bundle is passed over.
    EXPECT_EQ(itemRefWithListRef(mainBundle(), list), link + "/");
    EXPECT_EQ(itemRefWithListRef(mainBundle(), {}), std::nullopt);
    // Empty and relative entries resolve nowhere, so they give no match.
    EXPECT_EQ(itemRefWithListRef(mainBundle(), {"", "relative.app"}), std::nullopt);
}

}  // namespace
}  // namespace menuvia
