/*
 * Turns a file URL into bookmark data and back. createBookmarkData stores the item's device, inode
 * and birth time with its path in a binary property list and registers that identity through
 * rememberItem. resolveBookmarkData decodes the list and asks locateItem for the item by identity;
 * if that fails, it uses whatever now stands at the stored path. A security scope is kept only as
 * a flag, and the resolved URL gets one again when both the bookmark and the caller ask for it.
 */
#include "platform/bookmark.h"

#include <cerrno>

#include "platform/fs.h"
#include "platform/sim/fs/identity.h"
#include "platform/sim/fs/sandbox_check.h"

namespace platform {
namespace {

// The stored form: a binary property list.
constexpr std::int64_t kBookmarkVersion = 1;
// decode rejects any data whose version differs from kBookmarkVersion.
constexpr std::string_view kVersionKey = "MenuviaBookmarkVersion";
constexpr std::string_view kPathKey = "path";
constexpr std::string_view kDeviceKey = "device";
constexpr std::string_view kInodeKey = "inode";
constexpr std::string_view kBirthKey = "birth";
constexpr std::string_view kScopeKey = "securityScope";

constexpr const char* kCreateVerb = "bookmarked";
constexpr const char* kResolveVerb = "found";

struct Bookmark {
    std::string path;
    sim::fs::Identity identity;
    bool securityScope = false;
};

// Rejects empty data, a wrong version, a missing or empty path, and a non-numeric device or inode;
// birth and scope are read without checks.
std::optional<Bookmark> decode(const Data& data) {
    if (data.empty()) {
        return std::nullopt;
    }
    const auto parsed = parsePropertyList(data);
    if (!parsed || (*parsed)[kVersionKey].integerValue() != kBookmarkVersion) {
        return std::nullopt;
    }
    const auto pathText = (*parsed)[kPathKey].stringValue();
    if (!pathText || pathText->empty() || !(*parsed)[kDeviceKey].isNumber() ||
        !(*parsed)[kInodeKey].isNumber()) {
        return std::nullopt;
    }
    Bookmark bookmark;
    bookmark.path = *pathText;
    bookmark.identity.device = static_cast<std::uint64_t>((*parsed)[kDeviceKey].integerValue());
    bookmark.identity.inode = static_cast<std::uint64_t>((*parsed)[kInodeKey].integerValue());
    bookmark.identity.birthNs = (*parsed)[kBirthKey].integerValue();
    bookmark.securityScope = (*parsed)[kScopeKey].boolValue();
    return bookmark;
}

Data encode(const Bookmark& bookmark) {
    Value stored;
    stored.set(kVersionKey, Value(static_cast<long long>(kBookmarkVersion)));
    stored.set(kPathKey, Value(bookmark.path));
    // Device and inode are unsigned but stored as signed integers; decode casts them back, so
    // their bits round-trip.
    stored.set(kDeviceKey, Value(static_cast<long long>(bookmark.identity.device)));
    stored.set(kInodeKey, Value(static_cast<long long>(bookmark.identity.inode)));
    stored.set(kBirthKey, Value(static_cast<long long>(bookmark.identity.birthNs)));
    stored.set(kScopeKey, Value(bookmark.securityScope));
    return serializePropertyList(stored, PropertyListFormat::Binary);
}

Url urlFor(const std::string& path, bool securityScope) {
    Url url = Url::fileUrl(path);
    return securityScope ? sim::fs::grantSecurityScope(std::move(url)) : url;
}

}  // namespace

fs::Result<Data> createBookmarkData(const Url& url, const BookmarkCreationOptions& options) {
    const std::string path = url.path();
    if (path.empty()) {
        return fs::makeError(fs::ErrorCode::InvalidArgument, EINVAL, url.string(), kCreateVerb);
    }
    // A scope can only be handed on by a process that holds it, or by a URL that carries one
    // (resolved from a security-scoped bookmark, before its access was started).
    if (options.securityScope && !url.hasSecurityScope()) {
        // When the URL carries no scope, a scoped bookmark first needs read access to the path; a
        // refusal is returned as the error.
        if (auto refused = sim::fs::refusal(path, sim::fs::Access::Read, sim::fs::Follow::Links,
                                            kCreateVerb)) {
            return *refused;
        }
    }
    const auto identity = sim::fs::identityAt(path);
    if (!identity) {
        return fs::makeError(fs::ErrorCode::NoSuchFile, ENOENT, path, kCreateVerb);
    }
    // Registers this identity with its path so that locateItem can look it up when the bookmark is
    // resolved.
    sim::fs::rememberItem(*identity, path);
    return encode(Bookmark{path, *identity, options.securityScope});
}

fs::Result<ResolvedBookmark> resolveBookmarkData(const Data& data,
                                                 const BookmarkResolutionOptions& options) {
    const auto bookmark = decode(data);
    if (!bookmark) {
        return fs::makeError(fs::ErrorCode::CorruptData, EINVAL, "bookmark", kResolveVerb);
    }
    const bool scoped = bookmark->securityScope && options.withSecurityScope;
    if (const auto found = sim::fs::locateItem(bookmark->identity, bookmark->path)) {
        // The second field is true when the item was found at a path other than the stored one.
        return ResolvedBookmark{urlFor(*found, scoped), *found != bookmark->path};
    }
    // The item itself is gone; another one standing at its path is the best answer left.
    if (fs::entryExists(bookmark->path)) {
        // Here it is always true, since the entry at the path may not be the bookmarked item.
        return ResolvedBookmark{urlFor(bookmark->path, scoped), true};
    }
    return fs::makeError(fs::ErrorCode::NoSuchFile, ENOENT, bookmark->path, kResolveVerb);
}

}  // namespace platform
