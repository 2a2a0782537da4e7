// Reading action dictionaries: file-URL lists, home-relative paths and the typed readers.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/action_dictionary.h"
#include "platform/log.h"
#include "platform/url.h"
#include "rules/home_relative_path.h"
#include "tests/support/temp_session.h"

namespace menuvia {
namespace {

namespace fs = std::filesystem;
using testing::SessionTest;

// Fixture whose helper writes real files below the session, so every path a list names is an item
// that exists on disk.
class FileUrlListTest : public SessionTest {
  protected:
    // Writes a one-byte file and returns its path as text, which is the form pathsOfFileUrlList
    // must give back; the tests rely on it also creating folders in the name, such as "folder/".
    std::string file(const std::string& name) const {
        return session_.writeFile(name, "x").string();
    }
};

TEST_F(FileUrlListTest, GivesThePathOfEveryPieceInOrder) {
    // A space and a non-ASCII letter check that whatever escaping fileUrl applies is undone when
    // the list is read back.
    const auto first = file("a b.txt");
    const auto second = file("folder/ü.txt");
    const auto list =
        platform::Url::fileUrl(first).string() + "|" + platform::Url::fileUrl(second).string();
    EXPECT_EQ(pathsOfFileUrlList(list), (std::vector<std::string>{first, second}));
}

TEST_F(FileUrlListTest, FileReferenceUrlsGiveTheItemsCurrentPath) {
    const auto original = file("before.txt");
    // A file reference names the item itself rather than its path, so once the file is renamed
    // only resolving the reference can give "after.txt"; the assert stops the test if no reference
    // could be made.
    const auto reference = platform::Url::fileUrl(original).fileReferenceUrl();
    ASSERT_TRUE(reference.has_value());
    const auto moved = (session_.home() / "after.txt").string();
    fs::rename(original, moved);
    EXPECT_EQ(pathsOfFileUrlList(reference->string()), std::vector<std::string>{moved});
}

TEST_F(FileUrlListTest, APieceThatNamesNoFileKeepsItsPlaceWithAnEmptyPath) {
    const auto real = file("real.txt");
    // The web address and the empty piece after the last "|" each give "", so positions in the
    // result match positions in the list: three pieces in, three paths out.
    const auto list = "https://example.org/page|" + platform::Url::fileUrl(real).string() + "|";
    EXPECT_EQ(pathsOfFileUrlList(list), (std::vector<std::string>{"", real, ""}));
}

// The paths are read in one parse of each piece; they are those of the URLs the list gives, so
// every command that reads the list as URLs and every one that reads it as paths agree.
TEST_F(FileUrlListTest, EachPiecesPathIsThatOfItsUrl) {
    const auto real = file("a b.txt");
    // The pieces cover raw and encoded spaces, kept and broken escapes, bytes that are not UTF-8,
    // quotes, a trailing slash, a host, an upper-case scheme, references, a non-file scheme and
    // junk; the test fixes none of their results, only that both routes agree on each.
    const std::string pieces[] = {
        platform::Url::fileUrl(real).string(),
        "file://" + real,                        // a space, not encoded
        "file:///tmp/100%25%20done",             // escapes kept
        "file:///tmp/50% off",                   // a per cent sign that starts no escape
        "file:///tmp/%zz%4",                     // broken escapes
        "file:///tmp/caf\xC3\xA9/\xFF\xFE.txt",  // UTF-8 and bytes that are none
        "file:///tmp/quote\"and'apostrophe",
        "file:///tmp/trailing/",
        "file://localhost/tmp/local",
        "FILE:///tmp/upper",
        platform::Url::fileUrl(real).fileReferenceUrl()->string(),
        "file:///.file/id=1.2",
        "https://example.org/a b",
        "file:",
        "not a url",
        "",
    };
    std::string list;
    for (const auto& piece : pieces) {
        // "|" goes only between pieces, so the empty last piece leaves a trailing "|" and the list
        // still holds all sixteen pieces.
        list += (list.empty() ? "" : "|") + piece;
    }
    // The one-pass path reader is compared with reading the URLs first and converting them, piece
    // by piece.
    EXPECT_EQ(pathsOfFileUrlList(list), pathsOfUrls(urlsOfFileUrlList(list)));
    // Pinning the first path keeps the two routes from agreeing merely by both giving nothing
    // useful.
    EXPECT_EQ(pathsOfFileUrlList(list).front(), real);
}

TEST_F(SessionTest, HomeRelativePathsStartAtTheUsersOwnHome) {
    const std::string home = session_.home().string();
    // A tilde anywhere but the first character stays literal, and "~/" keeps its trailing slash;
    // an empty path stays empty.
    const struct {
        const char* given;
        std::string expected;
    } cases[] = {
        {"~/Documents", home + "/Documents"},
        {"~", home},
        {"~/", home + "/"},
        // Only the tilde is replaced; a name after it is not another user's home.
        {"~other/x", home + "other/x"},
        {"/Volumes/Data/~x", "/Volumes/Data/~x"},
        {"relative/~", "relative/~"},
        {"", ""},
    };
    for (const auto& each : cases) {
        // Streaming the given text names the failing case.
        EXPECT_EQ(absolutePathFromHomeRelative(each.given), each.expected) << each.given;
    }
}

// What the commands receive: absolute, clean paths; clean file URLs, references kept as they are.
TEST_F(FileUrlListTest, CheckedPathsComeBackAbsoluteAndClean) {
    const std::string home = session_.home().string();
    const auto real = file("Work/a.txt");
    const auto reference = platform::Url::fileUrl(real).fileReferenceUrl()->string();
    // Each path key arrives unclean in its own way: a home-relative Path with ".." and ".", a
    // ToPath file URL ending in "/..", a File with a doubled slash and "./", and a selection that
    // mixes a dotted file URL with a reference.
    platform::Value given =
        platform::Dictionary{{"Action", "openCommonPath"},
                             {"Path", "~/Work/../Work/."},
                             {"ToPath", "file://" + home + "/Work/x/.."},
                             {"File", home + "//Work/./a.txt"},
                             {"SelectedFilesUrl", "file://" + home + "/Work/./a.txt|" + reference},
                             {"Tag", 3}};

    const auto checked = withCheckedPaths(given);

    // Nothing here should be refused, so the assert guards the dereferences below.
    ASSERT_TRUE(checked.has_value());
    EXPECT_EQ(*(*checked)["Path"].string(), home + "/Work");
    // ToPath is given as a file URL but comes back as a plain path.
    EXPECT_EQ(*(*checked)["ToPath"].string(), home + "/Work");
    EXPECT_EQ(*(*checked)["File"].string(), real);
    // The first piece becomes a clean file URL, while the reference piece is kept exactly as
    // given.
    EXPECT_EQ(*(*checked)["SelectedFilesUrl"].string(),
              platform::Url::fileUrl(real).string() + "|" + reference);
    // Keys that hold no path, such as Tag, pass through unchanged.
    EXPECT_EQ((*checked)["Tag"].integerValue(), 3);
}

// Adds the Action key so each test dictionary looks like a command; the readers below read other
// keys only.
platform::Value action(platform::Dictionary entries) {
    entries.emplace("Action", "createNewFile");
    return entries;
}

TEST(ActionReaders, ReadValuesOfTheirTypeWithoutLogging) {
    // Capture counts the log lines written while it lives; a successful read must add none.
    platform::log::Capture log;
    const auto dictionary =
        action({{"Path", "/tmp/x"}, {"Tag", 3}, {"SelectedFilesUrl", "file:///a|file:///b"}});
    EXPECT_EQ(readString(dictionary, "Path"), "/tmp/x");
    EXPECT_EQ(readInteger(dictionary, "Tag"), 3);
    // A file URL list comes back as the decoded paths "/a" and "/b".
    EXPECT_EQ(readFileUrlList(dictionary, "SelectedFilesUrl"),
              (std::vector<std::string>{"/a", "/b"}));
    EXPECT_EQ(log.count(), 0u);
}

TEST(ActionReaders, AMissingWrongOrEmptyValueGivesNothingAndOneLogLine) {
    const struct {
        const char* what = nullptr;
        platform::Value dictionary;
    } cases[] = {
        {"missing", action({})},
        {"a number", action({{"Path", 4}, {"Tag", "4"}, {"SelectedFilesUrl", 4}})},
        {"empty", action({{"Path", ""}, {"Tag", platform::Array{}}, {"SelectedFilesUrl", ""}})},
        {"not a dictionary", platform::Value("Path")},
    };
    for (const auto& each : cases) {
        // A fresh capture for each case keeps each case's count to its own three reads.
        platform::log::Capture log;
        EXPECT_FALSE(readString(each.dictionary, "Path")) << each.what;
        EXPECT_FALSE(readInteger(each.dictionary, "Tag")) << each.what;
        EXPECT_FALSE(readFileUrlList(each.dictionary, "SelectedFilesUrl")) << each.what;
        // Each of the three failed reads logs exactly one line, whatever the cause.
        EXPECT_EQ(log.count(), 3u) << each.what;
        // The log names the key, quoted, so the line shows which value was bad.
        EXPECT_TRUE(log.contains("\"Path\"")) << each.what;
    }
}

}  // namespace
}  // namespace menuvia
