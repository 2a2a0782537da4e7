#pragma once

// The grant store: security-scoped bookmarks in the standard defaults under "cachedBookmarks",
// keyed by the granted item's path. A lookup climbs from the path towards "/", so a grant of a
// folder covers everything below it.

#include <optional>
#include <string>

#include "app/access/grant_keeper.h"

namespace menuvia {

inline constexpr const char* kCachedBookmarksKey = "cachedBookmarks";

class GrantKeeperPersist : public GrantKeeperProtocol {
  public:
    // The entry of the URL's path, else of its nearest ancestor that has one.
    std::optional<platform::Data> bookmarkDataForURL(const platform::Url& url) override;
    // Replaces the entries of the URL's path and of every path below it by one entry.
    void setBookmarkData(const platform::Data& data, const platform::Url& url) override;
    // Removes the entry of exactly the URL's path.
    void clearBookmarkDataForURL(const platform::Url& url) override;

    static std::string keyForBookmarkDataForURL(const platform::Url& url) { return url.string(); }
};

}  // namespace menuvia
