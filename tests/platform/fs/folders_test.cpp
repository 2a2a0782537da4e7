/*
 * Checks where the folders module places the user's folders and the program's folders inside a
 * test session, and how those answers change once the process enters a sandbox. User folders are
 * expected under the session's home and program data under the session root's data folder.
 * Containers the module creates must exist as directories and come back after removal in a new
 * session. Identifiers that are not single path names must be refused.
 */
#include "platform/folders.h"

#include <cstdlib>
#include <filesystem>

#include "platform/sandbox.h"
#include "platform/session.h"
#include "tests/platform/fs/fs_test_support.h"

namespace menuvia::testing {
namespace {

namespace folders = platform::folders;

using FoldersTest = FsTest;

// The login name and each standard folder are compared with fixed names under the session home, so
// a renamed folder in the module shows up here.
TEST_F(FoldersTest, TheUsersFoldersLieInTheRealHome) {
    EXPECT_EQ(folders::home(), home());
    EXPECT_EQ(folders::usersFolder(), (session_.root() / "Users").string());
    EXPECT_EQ(folders::loginName(), "tester");
    EXPECT_EQ(folders::desktop(), home("Desktop"));
    EXPECT_EQ(folders::documents(), home("Documents"));
    EXPECT_EQ(folders::downloads(), home("Downloads"));
    EXPECT_EQ(folders::pictures(), home("Pictures"));
    EXPECT_EQ(folders::music(), home("Music"));
    EXPECT_EQ(folders::movies(), home("Movies"));
    EXPECT_EQ(folders::publicFolder(), home("Public"));
}

// groupContainer and applicationScripts return a result that can fail and also create the folder
// on disk, while sandboxContainer and containerLibrary return bare strings, so creation is checked
// only for the first two.
TEST_F(FoldersTest, TheProgramsFoldersLieUnderTheDataFolder) {
    const std::string data = (session_.root() / "data/menuvia").string();
    EXPECT_EQ(folders::applications(), data + "/Applications");
    EXPECT_EQ(folders::sandboxContainer("cn.orvane.MenuviaPro"),
              data + "/Containers/cn.orvane.MenuviaPro/Data");
    EXPECT_EQ(folders::containerLibrary("cn.orvane.MenuviaPro"),
              home("Library/Containers/cn.orvane.MenuviaPro/Data/Library"));

    const auto group = folders::groupContainer("G.group.x");
    ASSERT_TRUE(group.ok());
    EXPECT_EQ(*group, data + "/Group Containers/G.group.x");
    EXPECT_TRUE(std::filesystem::is_directory(*group));

    const auto scripts = folders::applicationScripts("cn.orvane.MenuviaPro");
    ASSERT_TRUE(scripts.ok());
    EXPECT_EQ(*scripts, data + "/Application Scripts/cn.orvane.MenuviaPro");
    EXPECT_TRUE(std::filesystem::is_directory(*scripts));
}

// After the group container is deleted on disk and the session is reset, asking again must give
// the same path, made anew as a directory.
TEST_F(FoldersTest, ANewSessionMakesAContainerThatWasRemovedAgain) {
    const auto group = folders::groupContainer("G.group.x");
    ASSERT_TRUE(group.ok());
    std::filesystem::remove_all(*group);
    platform::resetSession();
    const auto again = folders::groupContainer("G.group.x");
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again, *group);
    EXPECT_TRUE(std::filesystem::is_directory(*again));
}

// Each identifier is empty, a dot entry or holds a slash. The final check confirms that nothing
// was made at data/menuvia/escape, where ../escape would lead from a folder such as Group
// Containers.
TEST_F(FoldersTest, IdentifiersThatAreNoNamesAreRefused) {
    for (const char* identifier : {"", ".", "..", "a/b", "../escape"}) {
        EXPECT_FALSE(folders::groupContainer(identifier).ok()) << identifier;
        EXPECT_FALSE(folders::applicationScripts(identifier).ok()) << identifier;
        EXPECT_EQ(folders::sandboxContainer(identifier), "") << identifier;
    }
    EXPECT_FALSE(std::filesystem::exists(session_.root() / "data/menuvia/escape"));
}

// Outside a sandbox, Library is the home's own and applicationScripts() with no identifier fails.
// After enterSandbox, library() and temporary() move into the container and applicationScripts()
// succeeds.
TEST_F(FoldersTest, LibraryAndTemporaryFollowTheSandbox) {
    EXPECT_EQ(folders::library(), home("Library"));
    EXPECT_FALSE(folders::applicationScripts().ok());
    const std::string outsideTemporary = folders::temporary();
    EXPECT_TRUE(std::filesystem::is_directory(outsideTemporary));

    platform::enterSandbox({"cn.orvane.MenuviaPro", {}});
    EXPECT_EQ(folders::library(), home("Library/Containers/cn.orvane.MenuviaPro/Data/Library"));
    EXPECT_EQ(folders::temporary(), folders::sandboxContainer("cn.orvane.MenuviaPro") + "/tmp");
    EXPECT_TRUE(std::filesystem::is_directory(folders::temporary()));
    EXPECT_TRUE(folders::applicationScripts().ok());
    // Nothing is made at the container's Library path: it only names the real one.
    EXPECT_FALSE(std::filesystem::exists(home("Library")));
}

}  // namespace
}  // namespace menuvia::testing
