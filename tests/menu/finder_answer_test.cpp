#include "menu/finder_answer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace menuvia {
namespace {

TEST(FinderAnswer, OnlyAbsolutePathLinesCount) {
    struct Case {
        std::string text;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"/Users/me/a.png", {"/Users/me/a.png"}},
        {"/a\n/b c\n/d|e", {"/a", "/b c", "/d|e"}},
        {"/a\n\n/b\n", {"/a", "/b"}},           // empty lines are no paths
        {"a.png\nb.png", {}},                   // names, as Command-C leaves them
        {"rm -rf ~\n/ok", {"/ok"}},             // stray text never reaches a command
        {std::string("/a\0b\n/c", 7), {"/c"}},  // no path holds a NUL
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(absolutePathLines(c.text), c.paths) << c.text;
    }
}

TEST(FinderAnswer, Utf8IsCheckedByteForByte) {
    EXPECT_TRUE(isValidUtf8("/Users/me/Café/写真.png"));
    EXPECT_TRUE(isValidUtf8("\xF0\x9F\x93\xB7"));  // a four-byte character
    for (const char* bad : {"\xFF", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                            "\xE2\x82", "/a\x80"}) {
        EXPECT_FALSE(isValidUtf8(bad)) << bad;
    }
}

}  // namespace
}  // namespace menuvia
