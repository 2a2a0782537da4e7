/*
 * Tests that bookmark data made for a file URL resolves back to its item: through a move, by path
 * when the item at that path was replaced, and not at all once the item is gone. Each test makes
 * items under the fixture's home, creates data through bookmarkOf, changes the disk with
 * std::filesystem, and then checks the url and isStale that resolveBookmarkData reports. Further
 * tests check which inputs creation refuses and which bytes resolution refuses as corrupt. They
 * also check the stored property-list layout and how the security-scope flag passes from the
 * creation options, through the resolution options, to the resolved url.
 */
#include "platform/bookmark.h"

#include <filesystem>

#include "platform/fs.h"
#include "platform/session.h"
#include "tests/platform/fs/fs_test_support.h"

namespace menuvia::testing {
namespace {

namespace fs = platform::fs;
using platform::Url;

using BookmarkTest = FsTest;

// Creates bookmark data for a local path and records a test failure, with the error's message,
// when creation fails; the failing case returns empty data, which resolution refuses as
// CorruptData.
platform::Data bookmarkOf(const std::string& path, bool securityScope = false) {
    auto data = platform::createBookmarkData(Url::fileUrl(path), {securityScope});
    // The error is read only when ok() is false, so the message is taken only from a result that
    // has one.
    EXPECT_TRUE(data.ok()) << (data.ok() ? "" : data.error().message);
    return data.valueOr({});
}

TEST_F(BookmarkTest, AnItemThatStayedResolvesToItsPathAndIsNotStale) {
    const auto folder = makeFolder("Work");
    const auto resolved = platform::resolveBookmarkData(bookmarkOf(folder));
    ASSERT_TRUE(resolved.ok());
    EXPECT_EQ(resolved->url.path(), folder);
    // An item left in place still matches both the recorded path and the recorded identity, so
    // nothing asks for the data to be renewed.
    EXPECT_FALSE(resolved->isStale);
}

TEST_F(BookmarkTest, AMovedFolderResolvesToItsNewPlaceAndIsStale) {
    const auto folder = makeFolder("Work/Client");
    makeFile("Work/Client/inside.txt");
    const auto data = bookmarkOf(folder);
    makeFolder("Archive");
    // A rename keeps the device and inode, so the recorded identity still names the folder while
    // the recorded path no longer leads anywhere.
    std::filesystem::rename(folder, home("Archive/Client 2019"));
    platform::resetSession();  // as after a restart: only the bookmark knows the item

    const auto resolved = platform::resolveBookmarkData(data);
    ASSERT_TRUE(resolved.ok()) << resolved.error().message;
    EXPECT_EQ(resolved->url.path(), home("Archive/Client 2019"));
    // Stale tells the caller that the stored data no longer matches and should be recreated from
    // the resolved url, as the renewed bookmark below does.
    EXPECT_TRUE(resolved->isStale);
    // The whole URL string must equal one built fresh for the new path, so nothing of the old path
    // survives in the resolved url.
    EXPECT_EQ(resolved->url.string(), Url::fileUrl(home("Archive/Client 2019")).string());

    // A fresh bookmark of the new place is not stale.
    const auto renewed = platform::resolveBookmarkData(bookmarkOf(resolved->url.path()));
    ASSERT_TRUE(renewed.ok());
    EXPECT_FALSE(renewed->isStale);
}

TEST_F(BookmarkTest, AReplacedItemResolvesByPathAsStale) {
    const auto folder = makeFolder("Work");
    const auto data = bookmarkOf(folder);
    // The new folder has the recorded path but not the recorded identity, so resolution falls back
    // to the path and reports the result stale.
    std::filesystem::remove(folder);
    makeFolder("Work");
    const auto resolved = platform::resolveBookmarkData(data);
    ASSERT_TRUE(resolved.ok());
    EXPECT_EQ(resolved->url.path(), folder);
    EXPECT_TRUE(resolved->isStale);
}

TEST_F(BookmarkTest, ADeletedItemDoesNotResolve) {
    const auto file = makeFile("gone.txt");
    const auto data = bookmarkOf(file);
    std::filesystem::remove(file);
    const auto resolved = platform::resolveBookmarkData(data);
    ASSERT_FALSE(resolved.ok());
    // With neither the identity nor the path leading to an item, the error is NoSuchFile rather
    // than CorruptData.
    EXPECT_EQ(resolved.error().code, fs::ErrorCode::NoSuchFile);
}

TEST_F(BookmarkTest, NothingThatDoesNotExistCanBeBookmarked) {
    // A missing item has no device and inode to record, so creation fails with NoSuchFile.
    const auto missing = platform::createBookmarkData(Url::fileUrl(home("missing"), false));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, fs::ErrorCode::NoSuchFile);
    // A URL that is not a file URL is an argument error, told apart from a missing item.
    const auto web = platform::createBookmarkData(Url::parse("https://example.com"));
    ASSERT_FALSE(web.ok());
    EXPECT_EQ(web.error().code, fs::ErrorCode::InvalidArgument);
}

TEST_F(BookmarkTest, DataThatIsNoBookmarkIsRefused) {
    // Each dictionary lacks exactly one requirement: here an unknown version number, below the
    // path; device and inode are present in both, so only that one requirement can be at fault.
    const platform::Value wrongVersion =
        platform::Dictionary{{"MenuviaBookmarkVersion", platform::Value(99)},
                             {"path", platform::Value("/x")},
                             {"device", platform::Value(1)},
                             {"inode", platform::Value(2)}};
    const platform::Value noPath =
        platform::Dictionary{{"MenuviaBookmarkVersion", platform::Value(1)},
                             {"device", platform::Value(1)},
                             {"inode", platform::Value(2)}};
    // Empty bytes, plain text, the binary header alone, a property list that is not a dictionary,
    // and the two faulty dictionaries (one binary, one XML) must all fail the same way, so the
    // list's format does not decide the outcome.
    const platform::Data cases[] = {
        {},
        bytesOf("not a property list"),
        bytesOf("bplist00"),
        platform::serializePropertyList(platform::Value("a string"),
                                        platform::PropertyListFormat::Binary),
        platform::serializePropertyList(wrongVersion, platform::PropertyListFormat::Binary),
        platform::serializePropertyList(noPath, platform::PropertyListFormat::Xml),
    };
    for (const auto& data : cases) {
        const auto resolved = platform::resolveBookmarkData(data);
        ASSERT_FALSE(resolved.ok());
        EXPECT_EQ(resolved.error().code, fs::ErrorCode::CorruptData);
    }
}

TEST_F(BookmarkTest, TheDataIsABinaryPropertyListWithPathAndIdentity) {
    const auto file = makeFile("kept.txt");
    const auto data = bookmarkOf(file, true);
    ASSERT_GE(data.size(), 8u);
    // The data starts with the eight-byte magic of a binary property list.
    EXPECT_EQ(std::string(data.begin(), data.begin() + 8), "bplist00");
    const auto parsed = platform::parsePropertyList(data);
    ASSERT_TRUE(parsed.has_value());
    const auto attributes = fs::attributes(file);
    EXPECT_EQ((*parsed)["path"].stringValue(), file);
    // The list stores integers signed, so they are cast to the unsigned width of the attributes
    // before being compared.
    EXPECT_EQ(static_cast<std::uint64_t>((*parsed)["inode"].integerValue()), attributes->inode);
    EXPECT_EQ(static_cast<std::uint64_t>((*parsed)["device"].integerValue()), attributes->device);
    // The creation option true is stored under the securityScope key.
    EXPECT_TRUE((*parsed)["securityScope"].boolValue());
}

TEST_F(BookmarkTest, OnlyAScopedBookmarkResolvedWithScopeCarriesOne) {
    const auto folder = makeFolder("Work");
    const auto scoped = bookmarkOf(folder, true);
    const auto plain = bookmarkOf(folder, false);
    // The url carries a scope only when the data was created with one and resolution asks for it;
    // the two false lines each take away one of those two conditions.
    EXPECT_TRUE(platform::resolveBookmarkData(scoped, {true})->url.hasSecurityScope());
    EXPECT_FALSE(platform::resolveBookmarkData(scoped, {false})->url.hasSecurityScope());
    EXPECT_FALSE(platform::resolveBookmarkData(plain, {true})->url.hasSecurityScope());
}

}  // namespace
}  // namespace menuvia::testing
