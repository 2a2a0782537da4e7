/*
 * Checks the path helpers: choosing a free name by numbering, whether a path lies inside a folder,
 * path depth, and removing items. Each unique-name case gets its own folder under the home, filled
 * with the files and folders it lists. uniquePathForPath and Global::getNewNameIfExisted must both
 * give the expected answer.
 */
#include "app/util/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/global/global.h"
#include "tests/app/support/util_fixture.h"

namespace menuvia {
namespace {

using testing::UtilTest;

class UniquePaths : public UtilTest {};

struct UniqueCase {
    const char* name;
    std::vector<std::string> existing;  // files below the home; a trailing "/" makes a folder
    std::string asked;
    std::string expected;
};

TEST_F(UniquePaths, FreeNamesAreNumberedFromTwoBeforeTheLastExtension) {
    // The number goes before the last extension only and starts at 2, and the lowest free number
    // wins, so with a.txt and a 3.txt present the answer is a 2.txt. A name without an extension
    // gets the number at its end.
    const UniqueCase cases[] = {
        {"a free path", {}, "report.pdf", "report.pdf"},
        {"taken once", {"report.pdf"}, "report.pdf", "report 2.pdf"},
        {"taken twice", {"a.txt", "a 2.txt"}, "a.txt", "a 3.txt"},
        {"a gap is filled", {"a.txt", "a 3.txt"}, "a.txt", "a 2.txt"},
        {"no extension", {"Shots(Mac)/"}, "Shots(Mac)", "Shots(Mac) 2"},
        {"only the last extension", {"archive.tar.gz"}, "archive.tar.gz", "archive.tar 2.gz"},
        {"a folder taken", {"Folder/", "Folder 2/"}, "Folder", "Folder 3"},
        {"spaces and non-ASCII", {"Über mich.md"}, "Über mich.md", "Über mich 2.md"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = makeFolder(c.name);
        for (const auto& item : c.existing) {
            // A listed item with a trailing slash becomes a folder, so folders also take names.
            if (item.ends_with('/')) {
                makeFolder(std::string(c.name) + "/" + item);
            } else {
                writeFile(std::string(c.name) + "/" + item);
            }
        }
        EXPECT_EQ(uniquePathForPath(folder + "/" + c.asked), folder + "/" + c.expected);
        EXPECT_EQ(Global::getNewNameIfExisted(folder + "/" + c.asked), folder + "/" + c.expected);
    }
}

TEST_F(UniquePaths, ALinkCountsByWhatItLeadsTo) {
    const std::string folder = makeFolder("links");
    const std::string target = writeFile("links/target.txt");
    // A live link counts as taken, while a broken link counts as free and its own path comes back.
    std::filesystem::create_symlink(target, folder + "/alive.txt");
    std::filesystem::create_symlink(folder + "/missing", folder + "/broken.txt");
    EXPECT_EQ(uniquePathForPath(folder + "/alive.txt"), folder + "/alive 2.txt");
    EXPECT_EQ(uniquePathForPath(folder + "/broken.txt"), folder + "/broken.txt");
}

TEST(PathText, InsideAFolderIsJudgedByWholeComponents) {
    struct Case {
        const char* path;
        const char* folder;
        bool inside;
    };
    // Components must match whole, so /a/bc is not inside /a/b, and a trailing slash on the path
    // is ignored. The root contains every absolute path, an empty folder contains nothing, and
    // relative paths compare by their text.
    const Case cases[] = {
        {"/a/b", "/a/b", true},   {"/a/b/c", "/a/b", true},
        {"/a/bc", "/a/b", false}, {"/a", "/a/b", false},
        {"/anything", "/", true}, {"/", "/", true},
        {"/a/b/", "/a/b", true},  {"/x/a/b", "/a/b", false},
        {"/a/b", "", false},      {"relative/x", "relative", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pathIsInsidePath(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
    }
}

TEST(PathText, DepthCountsEverySlash) {
    // Depth is the number of slashes, so a trailing slash adds one and a bare name has depth zero.
    EXPECT_EQ(pathDepth(""), 0u);
    EXPECT_EQ(pathDepth("/"), 1u);
    EXPECT_EQ(pathDepth("/Users/tester/Desktop"), 3u);
    EXPECT_EQ(pathDepth("/a/b/"), 3u);
    EXPECT_EQ(pathDepth("name"), 0u);
}

class RemoveItem : public UtilTest {};

TEST_F(RemoveItem, RemovesFilesFoldersAndBrokenLinksAndIgnoresWhatIsNotThere) {
    const std::string file = writeFile("gone/file.txt");
    const std::string folder = makeFolder("gone/folder/inner");
    const std::string link = home() + "/gone/link";
    std::filesystem::create_symlink(home() + "/nowhere", link);

    // A folder goes with its contents, and a broken link is removed itself rather than followed. A
    // path that was never there is passed over without error.
    removeItemIfExists(file);
    removeItemIfExists(home() + "/gone/folder");
    removeItemIfExists(link);
    removeItemIfExists(home() + "/never/was");

    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(home() + "/gone/folder"));
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    // The parent of the removed items stays in place.
    EXPECT_TRUE(std::filesystem::is_directory(home() + "/gone"));
}

}  // namespace
}  // namespace menuvia
