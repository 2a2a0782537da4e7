/*
 * Runs the file-system, sandbox, URL and bookmark calls once for each awkward file name. Any layer
 * that quotes, escapes, splits or normalises a name then shows up as a round trip that does not
 * come back byte for byte. Each name in unusualNames becomes its own case of every test below, and
 * items are placed through the home, makeFile and makeFolder helpers of FsTest.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/bookmark.h"
#include "platform/fs.h"
#include "platform/sandbox.h"
#include "platform/url.h"
#include "tests/platform/fs/fs_test_support.h"

namespace menuvia::testing {
namespace {

namespace fs = platform::fs;
using platform::Url;

// The names cover spaces, both quotes, the pipe, newline and tab, non-ASCII text, a backslash, a
// leading dash, a percent sign before hex digits, URL delimiters, a trailing space, glob
// characters and an emoji. None may contain a slash, because the folder test builds name/name and
// expects exactly two subpaths.
std::vector<std::string> unusualNames() {
    return {
        "with space",    "double\"quote", "single'quote", "pipe|name",   "new\nline",
        "Résumé 日本語", "tab\there",     "semi;colon&$", "back\\slash", "-leading-dash",
        "%41percent",    "#hash?query",   "trailing ",    "*star[1]",    "emoji 📁",
    };
}

class UnusualNamesTest : public FsTest, public ::testing::WithParamInterface<std::string> {};

// gtest allows only letters, digits and underscores in parameterised test names, so cases are
// named by index rather than by the name itself: the fifth entry runs as Name4.
std::string caseName(const ::testing::TestParamInfo<std::string>& parameter) {
    return "Name" + std::to_string(parameter.index);
}

INSTANTIATE_TEST_SUITE_P(Names, UnusualNamesTest, ::testing::ValuesIn(unusualNames()), caseName);

TEST_P(UnusualNamesTest, FilesAreWrittenReadCopiedMovedAndRemoved) {
    const std::string name = GetParam();
    const auto path = home(name);
    ASSERT_OK(fs::writeFile(path, std::string_view(name)));
    EXPECT_EQ(fs::readTextFile(path).valueOr(""), name);
    // The listing must hold the name exactly as it was written, so a name escaped or normalised on
    // disk is not found here.
    const auto listed = fs::contentsOfDirectory(home()).valueOr({});
    EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end());

    ASSERT_OK(fs::copy(path, path + " copy"));
    EXPECT_EQ(fs::readTextFile(path + " copy").valueOr(""), name);
    ASSERT_OK(fs::move(path + " copy", path + " moved"));
    EXPECT_TRUE(fs::exists(path + " moved"));
    // The link is the first argument and its target the second; reading it back must give the
    // target path as written, not a resolved or encoded form.
    ASSERT_OK(fs::createSymbolicLink(path + " link", path));
    EXPECT_EQ(fs::destinationOfSymbolicLink(path + " link").valueOr(""), path);
    ASSERT_OK(fs::remove(path + " link"));
    ASSERT_OK(fs::remove(path + " moved"));
    EXPECT_FALSE(fs::entryExists(path + " moved"));
}

TEST_P(UnusualNamesTest, FoldersAreMadeListedAndRemoved) {
    const std::string name = GetParam();
    const auto folder = home(name + "/" + name);
    // No earlier step creates home(name), so this call has to create the missing parent as well.
    ASSERT_OK(fs::createDirectory(folder));
    ASSERT_OK(fs::writeFile(folder + "/" + name, std::string_view("x")));
    // Paths come back relative to the folder given, parent before child: the nested folder as
    // name, and the file inside it as name/name.
    EXPECT_EQ(fs::subpaths(home(name)).valueOr({}),
              (std::vector<std::string>{name, name + "/" + name}));
    ASSERT_OK(fs::remove(home(name)));
    EXPECT_FALSE(fs::entryExists(home(name)));
}

TEST_P(UnusualNamesTest, FlagsAndIconsStickToTheItem) {
    const std::string name = GetParam();
    const auto path = makeFile("Box/" + name);
    ASSERT_OK(fs::setHidden(path, true));
    EXPECT_TRUE(fs::isHidden(path));
    // A fresh sibling in the same folder stays visible, so the flag belongs to the one item and
    // not to its folder.
    EXPECT_FALSE(fs::isHidden(makeFile("Box/neighbour")));
    ASSERT_OK(fs::setHidden(path, false));
    EXPECT_FALSE(fs::isHidden(path));
    ASSERT_OK(fs::setExtensionHidden(path, true));
    EXPECT_TRUE(fs::isExtensionHidden(path).valueOr(false));
    ASSERT_OK(fs::setCustomIcon(path, bytesOf("icon")));
    EXPECT_TRUE(fs::hasCustomIcon(path));
}

TEST_P(UnusualNamesTest, PermissionsAndDatesAreSetAndRead) {
    const auto path = makeFile(GetParam());
    fs::AttributeChanges changes;
    // Octal 0600 is read and write for the owner only. The dates are whole seconds, so reading
    // them back as doubles compares exactly.
    changes.permissions = 0600;
    changes.creationDate = platform::Date{1'000'000'000};
    changes.modificationDate = platform::Date{1'100'000'000};
    ASSERT_OK(fs::setAttributes(path, changes));
    const auto read = fs::attributes(path);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->permissions, 0600u);
    EXPECT_DOUBLE_EQ(read->creationDate.secondsSince1970, 1'000'000'000);
    EXPECT_DOUBLE_EQ(read->modificationDate.secondsSince1970, 1'100'000'000);
}

// A scope opens its own folder only: not a neighbour whose name merely begins with its name.
TEST_P(UnusualNamesTest, AScopeOpensItsFolderAndNoNeighbour) {
    const std::string name = GetParam();
    const auto folder = makeFolder(name);
    // The neighbour's path starts with the folder's path, as "with space2" starts with "with
    // space", so a scope check by plain prefix would let it through.
    const auto neighbour = makeFolder(name + "2");
    platform::enterSandbox({"cn.orvane.MenuviaPro", {}});
    ASSERT_TRUE(platform::startAccessing(folder));
    EXPECT_OK(fs::writeFile(folder + "/" + name, std::string_view("x")));
    const auto refused = fs::writeFile(neighbour + "/" + name, std::string_view("x"));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, fs::ErrorCode::NotPermitted);
    // Once access stops, even the folder itself is refused again.
    platform::stopAccessing(folder);
    EXPECT_FALSE(fs::writeFile(folder + "/again", std::string_view("x")).ok());
}

TEST_P(UnusualNamesTest, UrlsReferencesAndBookmarksFindTheItem) {
    const std::string name = GetParam();
    const auto path = makeFile(name);
    const Url url = Url::fileUrl(path);
    EXPECT_EQ(url.string().find('|'), std::string::npos);  // a file-URL list stays splittable
    EXPECT_EQ(Url::parse(url.string()).path(), path);

    // The reference is taken before the rename and still resolves afterwards, so it follows the
    // item rather than its path.
    const auto reference = url.fileReferenceUrl();
    ASSERT_TRUE(reference.has_value());
    ASSERT_OK(fs::move(path, path + " renamed"));
    EXPECT_EQ(Url::parse(reference->string()).path(), path + " renamed");

    const auto data = platform::createBookmarkData(Url::fileUrl(path + " renamed"));
    ASSERT_TRUE(data.ok());
    const auto resolved = platform::resolveBookmarkData(*data);
    ASSERT_TRUE(resolved.ok());
    EXPECT_EQ(resolved->url.path(), path + " renamed");
}

}  // namespace
}  // namespace menuvia::testing
