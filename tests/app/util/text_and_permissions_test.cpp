/*
 * Checks three areas against fixed inputs. The first is detection of characters in the unified
 * ideograph range, including its bounds and invalid byte sequences. The second is text measurement
 * in the system font. The third is the two write checks, run on a file in the fixture's home, a
 * missing path and two system paths owned by another user.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/util/permissions.h"
#include "app/util/text_utilities.h"
#include "platform/ui/text_style.h"
#include "tests/app/support/util_fixture.h"

namespace menuvia {
namespace {

namespace fs = std::filesystem;
using testing::UtilTest;

TEST(TextUtilities, ChineseIsFoundInTheUnifiedIdeographRange) {
    struct Case {
        const char* text;
        bool chinese;
    };
    // Each bound case sits one code point inside or outside the range. The last two cases show
    // that an invalid lead byte spoils only its own sequence, so a valid character after it still
    // counts.
    const Case cases[] = {
        {"", false},
        {"plain ASCII", false},
        {"文件", true},
        {"mixed 中 text", true},
        {"一", true},             // U+4E00, the first
        {"\xE9\xBE\xA5", true},   // U+9FA5, the last
        {"\xE9\xBE\xA6", false},  // U+9FA6, just past it
        {"\xE4\xB7\xBF", false},  // U+4DFF, just before it
        {"カタカナ", false},
        {"한국어", false},
        {"Über", false},
        {"\xFF\xE4\xB8", false},     // broken bytes
        {"\xFF\xE6\x96\x87", true},  // broken byte, then 文
    };
    for (const auto& c : cases) {
        EXPECT_EQ(containsChineseCharacters(c.text), c.chinese) << c.text;
    }
}

TEST(TextUtilities, TextIsMeasuredInTheSystemFontAndEmptyTextAsASpace) {
    const auto font = platform::ui::Font::system(13);
    EXPECT_EQ(sizeOfStringInSystemFont("Copy To", 13),
              platform::ui::measureText("Copy To", font, 0));
    // Empty text is measured as a single space, so the result still has nonzero width and a line's
    // height.
    EXPECT_EQ(sizeOfStringInSystemFont("", 13), platform::ui::measureText(" ", font, 0));
    EXPECT_GT(sizeOfStringInSystemFont("", 13).width, 0);
    EXPECT_GT(sizeOfStringInSystemFont("Copy To", 20).height,
              sizeOfStringInSystemFont("Copy To", 10).height);
}

class Permissions : public UtilTest {};

TEST_F(Permissions, WritabilityFollowsTheBitsAndOwnership) {
    // Root bypasses the permission bits, so the read-only expectations below would fail under it.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes whatever the permission bits say";
    }
    const std::string file = writeFile("file.txt");
    EXPECT_TRUE(isPathWritable(file));
    EXPECT_TRUE(hasWritePermission(file));
    // With only owner read left, the two checks part ways: isPathWritable follows actual access,
    // while hasWritePermission still answers yes for an item the user owns.
    fs::permissions(file, fs::perms::owner_read);
    EXPECT_FALSE(isPathWritable(file));
    EXPECT_TRUE(hasWritePermission(file));  // the user's own item
    EXPECT_FALSE(isPathWritable(home() + "/missing"));
    EXPECT_FALSE(hasWritePermission(home() + "/missing"));
    // Items of another owner: the group and other bits decide.
    EXPECT_FALSE(hasWritePermission("/etc/passwd"));
    EXPECT_TRUE(hasWritePermission("/tmp"));
}

}  // namespace
}  // namespace menuvia
