/*
 * Table-driven tests of the text-only path helpers in platform::path, which work on strings and
 * never touch the file system. Each row feeds an input to one helper and compares the result
 * exactly. checkTable runs the single-argument helpers through a function pointer. Joining,
 * splitting and containment have other signatures, so their tests call the helpers directly.
 */
#include "platform/path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row: the text passed to the helper and the exact string it must return.
struct Case {
    std::string input;
    std::string expected;
};

using PathFunction = std::string (*)(std::string_view);

// EXPECT_EQ lets every row run even after one fails, and the message names the failing input.
void checkTable(PathFunction function, const std::vector<Case>& cases) {
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(function(input), expected) << "input: \"" << input << "\"";
    }
}

// Repeated and trailing slashes are skipped, so "/a//b//" gives "b". The root alone stays "/" and
// an empty path stays empty.
TEST(PathText, LastComponent) {
    checkTable(platform::path::lastComponent, {{"/a/b.txt", "b.txt"},
                                               {"/a/b/", "b"},
                                               {"/", "/"},
                                               {"", ""},
                                               {"name", "name"},
                                               {"/a//b//", "b"}});
}

// A trailing slash is dropped first, so "/a/b/" gives "/a". A single absolute component leaves
// "/", and a single relative one leaves "".
TEST(PathText, DeletingLastComponent) {
    checkTable(platform::path::deletingLastComponent,
               {{"/a/b", "/a"}, {"/a", "/"}, {"b", ""}, {"/", "/"}, {"/a/b/", "/a"}, {"a/b", "a"}});
}

// Only the last component counts, so the dot in "/a.d" is ignored. A name that is only a leading
// dot plus text, like ".env", has no extension, a trailing dot gives "", and letter case is kept.
TEST(PathText, Extension) {
    checkTable(platform::path::extension, {{"/a/archive.tar.gz", "gz"},
                                           {"/a/Notes", ""},
                                           {"/a/.env", ""},
                                           {"/a/b.", ""},
                                           {"/a.d/Notes", ""},
                                           {"photo.JPG", "JPG"},
                                           {"/a/.config.json", "json"}});
}

// Only the final extension goes ("archive.tar.gz" becomes "archive.tar"), and a trailing slash is
// dropped even when there is no extension.
TEST(PathText, DeletingExtension) {
    checkTable(platform::path::deletingExtension, {{"/a/photo.jpg", "/a/photo"},
                                                   {"/a/Notes", "/a/Notes"},
                                                   {"/a/archive.tar.gz", "/a/archive.tar"},
                                                   {"/a/.env", "/a/.env"},
                                                   {"/a.d/Notes/", "/a.d/Notes"}});
}

// ".." above the root of an absolute path vanishes, but in a relative path it stays. For example,
// "a/../../b" cancels "a" with the first ".." and keeps the second, giving "../b".
TEST(PathText, Standardized) {
    checkTable(platform::path::standardized, {{"/a//b/./c/", "/a/b/c"},
                                              {"/a/b/../c", "/a/c"},
                                              {"/../a", "/a"},
                                              {"/", "/"},
                                              {"a/../../b", "../b"},
                                              {"./", "."}});
}

// Exactly one slash separates the parts whatever slashes either side brings. An empty base returns
// the component as is, and an empty extension adds no dot.
TEST(PathText, AppendingComponentAndExtension) {
    EXPECT_EQ(platform::path::appendingComponent("/a/", "b"), "/a/b");
    EXPECT_EQ(platform::path::appendingComponent("/", "b"), "/b");
    EXPECT_EQ(platform::path::appendingComponent("/a", "/b"), "/a/b");
    EXPECT_EQ(platform::path::appendingComponent("", "b"), "b");
    EXPECT_EQ(platform::path::appendingExtension("/a/photo", "png"), "/a/photo.png");
    EXPECT_EQ(platform::path::appendingExtension("/a/photo", ""), "/a/photo");
}

// An absolute path yields "/" as its own first component, empty pieces between slashes are
// dropped, and "" yields no components.
TEST(PathText, Components) {
    using V = std::vector<std::string>;
    EXPECT_EQ(platform::path::components("/a/b"), (V{"/", "a", "b"}));
    EXPECT_EQ(platform::path::components("a//b/"), (V{"a", "b"}));
    EXPECT_EQ(platform::path::components("/"), (V{"/"}));
    EXPECT_EQ(platform::path::components(""), V{});
}

// A folder contains itself and anything below it. A match must end at a component boundary, so
// "/a/bc" is not in "/a/b". A trailing slash on the path is ignored, and an empty folder contains
// nothing.
TEST(PathText, IsInside) {
    struct Containment {
        const char* path;
        const char* folder;
        bool inside;
    };
    const Containment cases[] = {{"/a/b", "/a/b", true},   {"/a/b/c", "/a/b", true},
                                 {"/a/bc", "/a/b", false}, {"/x", "/", true},
                                 {"/a", "/a/b", false},    {"/a/b/", "/a/b", true},
                                 {"/a/b", "", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(platform::path::isInside(c.path, c.folder), c.inside)
            << c.path << " in " << c.folder;
    }
}

}  // namespace
