/*
 * Checks how Url turns paths into file URLs and back: which characters fileUrl percent-encodes,
 * which spellings parse accepts as a file URL, which texts give no path at all, and how the
 * file-reference form is recognised. Most cases run a path or text through fileUrl, string, parse
 * and path and expect it to come back unchanged.
 */
#include "platform/url.h"

#include <gtest/gtest.h>

#include "tests/platform/fs/fs_test_support.h"

namespace menuvia::testing {
namespace {

using platform::Url;

TEST(FileUrl, PathsArePercentEncodedAndComeBackUnchanged) {
    struct Case {
        std::string path;
        std::string text;
    };
    // Spaces, the pipe, double quotes, control characters, each byte of non-ASCII UTF-8 text,
    // percent, question mark and hash are encoded; the single quote is left as it is.
    const Case cases[] = {
        {"/Users/u/a b.txt", "file:///Users/u/a%20b.txt"},
        {"/x/a|b", "file:///x/a%7Cb"},
        {"/x/\"quoted\" 'single'", "file:///x/%22quoted%22%20'single'"},
        {"/x/two\nlines", "file:///x/two%0Alines"},
        {"/x/Résumé 日本", "file:///x/R%C3%A9sum%C3%A9%20%E6%97%A5%E6%9C%AC"},
        {"/x/100%?#", "file:///x/100%25%3F%23"},
        {"/", "file:///"},
    };
    for (const auto& c : cases) {
        // The second argument says whether the item is a folder; false adds no trailing slash.
        const Url url = Url::fileUrl(c.path, false);
        EXPECT_EQ(url.string(), c.text);
        EXPECT_TRUE(url.isFileUrl());
        EXPECT_EQ(url.path(), c.path);
        EXPECT_EQ(Url::parse(url.string()).path(), c.path) << c.text;
    }
}

TEST(FileUrl, FolderUrlsEndWithASlashButTheirPathDoesNot) {
    const Url folder = Url::fileUrl("/x/Folder", true);
    EXPECT_EQ(folder.string(), "file:///x/Folder/");
    EXPECT_EQ(folder.path(), "/x/Folder");
    EXPECT_EQ(folder.lastPathComponent(), "Folder");
    EXPECT_EQ(Url::fileUrl("/x/photo.JPG", false).pathExtension(), "JPG");
}

TEST(FileUrl, ParsingAcceptsTheUsualFileForms) {
    struct Case {
        std::string text;
        std::string path;
    };
    // Accepted forms are a localhost host, an upper-case scheme, a single slash, a trailing slash,
    // and a query and fragment, which are dropped from the path. Unencoded spaces and
    // percent-encoded UTF-8, which is decoded, are accepted too.
    const Case cases[] = {
        {"file:///a/b", "/a/b"},
        {"file://localhost/a/b", "/a/b"},
        {"FILE:///a/b/", "/a/b"},
        {"file:/a/b", "/a/b"},
        {"file:///a/b?query#fragment", "/a/b"},
        {"file:///a b/c", "/a b/c"},  // written without encoding: encoded on the way in
        {"file:///caf%C3%A9", "/café"},
    };
    for (const auto& c : cases) {
        const Url url = Url::parse(c.text);
        EXPECT_TRUE(url.isValid()) << c.text;
        EXPECT_TRUE(url.isFileUrl()) << c.text;
        EXPECT_EQ(url.path(), c.path) << c.text;
    }
}

TEST(FileUrl, TextThatIsNoFileUrlGivesNoPath) {
    const std::string cases[] = {"",
                                 "https://example.com/a/b",
                                 "/just/a/path",
                                 "relative/path",
                                 "file:",
                                 "file://",
                                 "file://otherhost/a",
                                 "file:relative",
                                 "file:///a%00b",
                                 "mailto:someone@example.com",
                                 "http:",
                                 "%%%",
                                 "::::",
                                 std::string("file:///a\0b", 11),
                                 "\xff\xfe garbage \x01",
                                 "file:///.file/id=abc.def"};
    for (const auto& text : cases) {
        const Url url = Url::parse(text);
        // This text is left out of the path check only; its id is not two numbers, so it must
        // still not count as a reference.
        if (text != "file:///.file/id=abc.def") {
            EXPECT_EQ(url.path(), "") << text;
        }
        EXPECT_FALSE(url.isFileReferenceUrl()) << text;
        EXPECT_FALSE(url.fileReferenceUrl().has_value()) << text;
        EXPECT_FALSE(url.startAccessingSecurityScopedResource()) << text;
    }
}

TEST(FileUrl, OtherUrlsAreKeptWithTheirScheme) {
    const Url web = Url::parse("https://example.com/a b");
    EXPECT_TRUE(web.isValid());
    EXPECT_FALSE(web.isFileUrl());
    EXPECT_EQ(web.scheme(), "https");
    EXPECT_EQ(web.string(), "https://example.com/a%20b");
    // An empty text gives an invalid Url whether it is parsed or built as a file URL.
    EXPECT_FALSE(Url::parse("").isValid());
    EXPECT_FALSE(Url::fileUrl("").isValid());
    EXPECT_EQ(Url::parse("file:///a"), Url::fileUrl("/a", false));
}

TEST(FileUrl, ReferenceTextIsRecognised) {
    // A reference needs id= followed by two dot-separated runs of digits, with an optional
    // trailing slash; one number, or digits followed by a letter, is not enough.
    const Url reference = Url::parse("file:///.file/id=2049.12345/");
    EXPECT_TRUE(reference.isFileUrl());
    EXPECT_TRUE(reference.isFileReferenceUrl());
    EXPECT_TRUE(Url::parse("file:///.file/id=1.2").isFileReferenceUrl());
    EXPECT_FALSE(Url::parse("file:///.file/id=1").isFileReferenceUrl());
    EXPECT_FALSE(Url::parse("file:///.file/id=1.2x").isFileReferenceUrl());
}

}  // namespace
}  // namespace menuvia::testing
