/*
 * Keeps grants in a dictionary in the standard defaults, keyed by path. A lookup climbs parents
 * until one has data. A store drops every entry at or below the path before adding its own. A
 * clear removes one key. Each call reads the dictionary afresh and writes back the whole of it.
 */
#include "app/access/grant_keeper_persist.h"

#include "platform/defaults.h"
#include "platform/path.h"

namespace menuvia {
namespace {

std::optional<platform::Data> entryAt(const platform::Dictionary& grants, const std::string& key) {
    const auto found = grants.find(key);
    // An entry whose value is not data counts as absent, so a lookup climbs on past it.
    if (found == grants.end() || found->second.data() == nullptr) {
        return std::nullopt;
    }
    return *found->second.data();
}

// Whether key names path itself or an item below it ("/a/bc" is not below "/a/b").
bool isAtOrBelow(const std::string& key, const std::string& path) {
    if (!key.starts_with(path)) {
        return false;
    }
    // Example: for path /a/b, key /a/b/c passes on the '/' after /a/b, and /a/bc fails on 'c';
    // path "/" takes every key that starts with it.
    return key.size() == path.size() || path == "/" || key[path.size()] == '/';
}

void storeGrants(platform::Dictionary grants) {
    auto& standard = platform::Defaults::standard();
    standard.set(kCachedBookmarksKey, std::move(grants));
}

}  // namespace

std::optional<platform::Data> GrantKeeperPersist::bookmarkDataForURL(const platform::Url& url) {
    const auto grants = platform::Defaults::standard().dictionary(kCachedBookmarksKey);
    std::string path = url.path();
    if (auto own = entryAt(grants, path)) {
        return own;
    }
    // Climbs one component at a time and stops once "/" has been tried or the path runs empty.
    while (!path.empty() && path != "/") {
        path = platform::path::deletingLastComponent(path);
        if (auto inherited = entryAt(grants, path)) {
            return inherited;
        }
    }
    return std::nullopt;
}

void GrantKeeperPersist::setBookmarkData(const platform::Data& data, const platform::Url& url) {
    auto grants = platform::Defaults::standard().dictionary(kCachedBookmarksKey);
    const std::string path = url.path();
    // Entries at or below the path go first: left in place, a lookup from below would stop at them
    // before it reached the new grant.
    std::erase_if(grants, [&path](const auto& entry) { return isAtOrBelow(entry.first, path); });
    grants[path] = data;
    storeGrants(std::move(grants));
    // Only a store is synchronized at once; a clear leaves the write to the defaults.
    platform::Defaults::standard().synchronize();
}

void GrantKeeperPersist::clearBookmarkDataForURL(const platform::Url& url) {
    auto grants = platform::Defaults::standard().dictionary(kCachedBookmarksKey);
    grants.erase(url.path());
    storeGrants(std::move(grants));
}

}  // namespace menuvia
