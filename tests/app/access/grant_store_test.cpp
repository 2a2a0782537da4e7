// The grant store: lookups climb from a path towards "/", and a new grant replaces the grants of
// its path and of everything below it.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/access/grant_keeper_persist.h"
#include "platform/defaults.h"
#include "platform/url.h"
#include "tests/app/support/app_fixture.h"
#include "tests/support/temp_session.h"

namespace menuvia {
namespace {

// Each stored grant gets its own one-byte marker, so a lookup proves which grant it found by the
// byte that comes back.
platform::Data marker(std::uint8_t value) {
    return platform::Data{value};
}

platform::Url folderUrl(const std::string& path) {
    return platform::Url::fileUrl(path, true);
}

class GrantStoreTest : public testing::SessionTest {
  protected:
    // Stores each path with a distinct one-byte marker, in order.
    void store(const std::vector<std::string>& paths) {
        // The whole dictionary is written at once under kCachedBookmarksKey, replacing anything
        // stored before, so each call starts from exactly these paths.
        platform::Dictionary grants;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            // Markers start at 1: in the lookup test "/Users/u" gets 1, "/Users/u/Documents" 2,
            // "/Volumes/Data/a/b" 3 and "/srv" 4.
            grants[paths[i]] = marker(static_cast<std::uint8_t>(i + 1));
        }
        platform::Defaults::standard().set(kCachedBookmarksKey, std::move(grants));
    }

    // Reads and writes the same defaults key that store fills, so the store sees each store call
    // at once.
    GrantKeeperPersist store_;
};

TEST_F(GrantStoreTest, LookupFindsThePathOrItsNearestGrantedAncestor) {
    store({"/Users/u", "/Users/u/Documents", "/Volumes/Data/a/b", "/srv"});
    // An empty found means the lookup must come back empty; otherwise it is the marker of the
    // grant that must answer.
    const struct {
        const char* path = nullptr;
        std::optional<std::uint8_t> found;
    } cases[] = {
        {"/Users/u/Documents", 2},          // its own grant wins over the ancestor's
        {"/Users/u/Documents/x/y.txt", 2},  // the nearer ancestor wins
        {"/Users/u/Desktop", 1},
        {"/Users/u", 1},
        {"/Users/uv", std::nullopt},  // a sibling whose name begins alike
        {"/Volumes/Data/a/bc", std::nullopt},
        {"/Volumes/Data/a", std::nullopt},  // grants reach down, never up
        {"/srv/www", 4},
        {"/", std::nullopt},
    };
    // "/Users/uv" must not match "/Users/u", so a climb has to stop at "/" boundaries rather than
    // compare string prefixes.
    for (const auto& each : cases) {
        const auto found = store_.bookmarkDataForURL(folderUrl(each.path));
        if (each.found) {
            EXPECT_EQ(found, marker(*each.found)) << each.path;
        } else {
            EXPECT_EQ(found, std::nullopt) << each.path;
        }
    }
}

// With only "/" stored, every path climbs to the root grant, including "/" itself.
TEST_F(GrantStoreTest, TheRootGrantCoversEveryPath) {
    store({"/"});
    for (const char* path : {"/", "/a", "/a/b/c.txt", "/Users/u/Documents"}) {
        EXPECT_EQ(store_.bookmarkDataForURL(folderUrl(path)), marker(1)) << path;
    }
}

TEST_F(GrantStoreTest, NothingStoredFindsNothing) {
    EXPECT_EQ(store_.bookmarkDataForURL(folderUrl("/a")), std::nullopt);
    // A stored value that is not a dictionary counts as no grants at all.
    platform::Defaults::standard().set(kCachedBookmarksKey, "not a dictionary");
    EXPECT_EQ(store_.bookmarkDataForURL(folderUrl("/a")), std::nullopt);
}

// left is the whole key list after the grant: "/a/b" takes out "/a/b/c" but keeps "/a/bc", and
// "/y" covers nothing stored, so it only adds its own key.
TEST_F(GrantStoreTest, AGrantReplacesItsPathAndEverythingBelowIt) {
    const struct {
        const char* granted;
        std::vector<std::string> left;
    } cases[] = {
        {"/a/b", {"/a", "/a/b", "/a/bc", "/x"}},
        {"/a/b/c", {"/a", "/a/b", "/a/b/c", "/a/bc", "/x"}},
        {"/a", {"/a", "/x"}},
        {"/", {"/"}},
        {"/y", {"/a", "/a/b", "/a/b/c", "/a/bc", "/x", "/y"}},
    };
    for (const auto& each : cases) {
        // The same five grants are stored again before every case, so no case sees what an earlier
        // one replaced.
        store({"/a", "/a/b", "/a/b/c", "/a/bc", "/x"});
        store_.setBookmarkData(marker(9), folderUrl(each.granted));
        EXPECT_EQ(testing::storedGrantPaths(), each.left) << each.granted;
        // The new grant must also be what a lookup of its own path returns.
        EXPECT_EQ(store_.bookmarkDataForURL(folderUrl(each.granted)), marker(9)) << each.granted;
    }
}

TEST_F(GrantStoreTest, ClearingRemovesOnlyTheExactPath) {
    store({"/a", "/a/b", "/a/b/c"});
    // Clearing "/a/b" keeps "/a/b/c": unlike setting a grant, clearing never reaches below the
    // path.
    store_.clearBookmarkDataForURL(folderUrl("/a/b"));
    EXPECT_EQ(testing::storedGrantPaths(), (std::vector<std::string>{"/a", "/a/b/c"}));
    // Clearing a path that was never stored changes nothing.
    store_.clearBookmarkDataForURL(folderUrl("/nothing/here"));
    EXPECT_EQ(testing::storedGrantPaths(), (std::vector<std::string>{"/a", "/a/b/c"}));
}

}  // namespace
}  // namespace menuvia
