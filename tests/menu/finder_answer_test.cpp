#include "menu/finder_answer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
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

// Taken only whole: every line the clean path of an existing item in or below the folder.
TEST(FinderAnswer, TheSelectionIsEveryLineInTheClickedFolder) {
    namespace fs = std::filesystem;
    const fs::path root =
        fs::temp_directory_path() / ("finder-answer-" + std::to_string(::getpid()));
    const std::string odd = (root / "Odd").string();
    fs::create_directories(odd + "/sub");
    fs::create_directories((root / "Odd2").string());
    for (const auto& item : {odd + "/victim", odd + "/victim\ntail.txt", odd + "/sub/deep.txt",
                             (root / "Odd2/y").string()}) {
        std::ofstream(item) << "x";
    }
    struct Case {
        std::string text;
        AnswerVerdict verdict;
    };
    const Case cases[] = {
        {odd + "/victim", AnswerVerdict::Selection},
        {odd + "/victim\n" + odd + "/sub/deep.txt", AnswerVerdict::Selection},  // below it
        {odd, AnswerVerdict::Selection},  // nothing selected: the folder itself
        {odd + "/victim\ntail.txt", AnswerVerdict::UnknownLine},  // one name, two lines
        {odd + "/victim\n", AnswerVerdict::UnknownLine},          // an empty line
        {odd + "/missing", AnswerVerdict::UnknownLine},
        {odd + "/sub/../victim", AnswerVerdict::UnknownLine},  // not how Finder names it
        {odd + "//victim", AnswerVerdict::UnknownLine},
        {(root / "Odd2/y").string(), AnswerVerdict::OutsideFolder},  // "Odd2" is not "Odd"
        {odd + "/victim\n" + root.string(), AnswerVerdict::OutsideFolder},
        {"victim\ntail.txt", AnswerVerdict::NoPath},  // names, as Command-C leaves them
        {"", AnswerVerdict::NoPath},
        {odd + "/\xff", AnswerVerdict::NotUtf8},
    };
    for (const auto& c : cases) {
        const auto selection = selectionInFolder(c.text, odd + "/");
        EXPECT_EQ(selection.verdict, c.verdict) << c.text;
        EXPECT_EQ(selection.paths.empty(), c.verdict != AnswerVerdict::Selection) << c.text;
    }
    EXPECT_EQ(selectionInFolder(odd + "/victim\n" + odd + "/sub", odd).paths,
              (std::vector<std::string>{odd + "/victim", odd + "/sub"}));
    fs::remove_all(root);
}

}  // namespace
}  // namespace menuvia
