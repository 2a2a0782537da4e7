/*
 * Checks how an item is marked hidden. Names starting with a dot always count as hidden, while
 * other items are hidden by listing their name, one per line, in a .hidden file in their folder.
 * The tests follow the list through adding and removing names, lines written by hand, moves,
 * copies and removal. They also show that a name holding a newline can be hidden without any list.
 */
#include <filesystem>

#include "platform/fs.h"
#include "tests/platform/fs/fs_test_support.h"

namespace menuvia::testing {
namespace {

namespace fs = platform::fs;

using HiddenFlagTest = FsTest;

TEST_F(HiddenFlagTest, DotFilesAreHiddenWhateverTheFlagSays) {
    const auto dotFile = makeFile("Box/.env");
    EXPECT_TRUE(fs::isHidden(dotFile));
    EXPECT_OK(fs::setHidden(dotFile, false));
    EXPECT_TRUE(fs::isHidden(dotFile));
    EXPECT_FALSE(fs::isHidden(home("Box/.missing")));
}

// Names appear in the order they were hidden, each ending in a newline, and removing the last name
// deletes the list file rather than leaving it empty.
TEST_F(HiddenFlagTest, HidingListsTheNameInTheFoldersHiddenFile) {
    const auto file = makeFile("Box/a.txt");
    const auto folder = makeFolder("Box/b");
    EXPECT_FALSE(fs::isHidden(file));
    ASSERT_OK(fs::setHidden(file, true));
    ASSERT_OK(fs::setHidden(folder, true));
    ASSERT_OK(fs::setHidden(folder, true));  // twice lists it once
    EXPECT_TRUE(fs::isHidden(file));
    EXPECT_TRUE(fs::isHidden(folder));
    EXPECT_EQ(readFile(home("Box/.hidden")), "a.txt\nb\n");

    ASSERT_OK(fs::setHidden(file, false));
    EXPECT_FALSE(fs::isHidden(file));
    EXPECT_EQ(readFile(home("Box/.hidden")), "b\n");
    ASSERT_OK(fs::setHidden(folder, false));
    EXPECT_FALSE(std::filesystem::exists(home("Box/.hidden")));
}

// Lines the module did not add, including a comment line, survive an add and a remove, and a name
// already listed by hand counts as hidden.
TEST_F(HiddenFlagTest, OtherLinesOfAnExistingListAreKept) {
    makeFile("Box/.hidden", "# kept by hand\nsnap\n");
    const auto file = makeFile("Box/a.txt");
    ASSERT_OK(fs::setHidden(file, true));
    ASSERT_OK(fs::setHidden(file, false));
    EXPECT_EQ(readFile(home("Box/.hidden")), "# kept by hand\nsnap\n");
    EXPECT_TRUE(fs::isHidden(makeFile("Box/snap")));
}

// The hidden state moves and copies with the item. A new file at the old name, or one made where a
// hidden item was removed, starts unhidden.
TEST_F(HiddenFlagTest, TheFlagFollowsMovesAndCopiesAndDiesWithTheItem) {
    const auto file = makeFile("Box/a.txt");
    makeFolder("Other");
    ASSERT_OK(fs::setHidden(file, true));
    ASSERT_OK(fs::move(file, home("Other/renamed.txt")));
    EXPECT_TRUE(fs::isHidden(home("Other/renamed.txt")));
    EXPECT_FALSE(fs::isHidden(makeFile("Box/a.txt")));

    ASSERT_OK(fs::copy(home("Other/renamed.txt"), home("Box/copy.txt")));
    EXPECT_TRUE(fs::isHidden(home("Box/copy.txt")));

    ASSERT_OK(fs::remove(home("Other/renamed.txt")));
    EXPECT_FALSE(fs::isHidden(makeFile("Other/renamed.txt")));
}

// A newline cannot sit inside a single line of the list, so no .hidden file appears, yet isHidden
// still reports the item as hidden and then as shown again.
TEST_F(HiddenFlagTest, ANameWithANewlineIsHiddenToo) {
    const auto file = makeFile("Box/two\nlines");
    ASSERT_OK(fs::setHidden(file, true));
    EXPECT_TRUE(fs::isHidden(file));
    EXPECT_FALSE(std::filesystem::exists(home("Box/.hidden")));
    ASSERT_OK(fs::setHidden(file, false));
    EXPECT_FALSE(fs::isHidden(file));
}

TEST_F(HiddenFlagTest, AMissingItemCannotBeHidden) {
    const auto result = fs::setHidden(home("Box/none"), true);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, fs::ErrorCode::NoSuchFile);
}

}  // namespace
}  // namespace menuvia::testing
