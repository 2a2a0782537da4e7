#include "app/access/grant_keeper.h"

#include "app/access/grant_keeper_persist.h"
#include "platform/bookmark.h"
#include "platform/bundle.h"
#include "platform/fs.h"
#include "platform/log.h"
#include "platform/path.h"

namespace menuvia {
namespace {

std::string withApplicationName(std::string format) {
    const auto marker = format.find("%@");
    if (marker != std::string::npos) {
        format.replace(marker, 2, platform::Bundle::main().displayName());
    }
    return format;
}

// The URL access is asked for: its path cleaned up and its symbolic links resolved, so grants
// are looked up and stored under the item's real path.
platform::Url requestedUrl(const platform::Url& url) {
    const std::string path = url.path();
    if (!url.isFileUrl() || !platform::path::isAbsolute(path)) {
        return {};
    }
    return platform::Url::fileUrl(
        platform::fs::resolvingSymbolicLinks(platform::path::standardized(path)));
}

// A file URL of an absolute path; nothing (logged) for a relative one, which the URL would make
// absolute against the current folder, so that the grant would be asked for another item than
// the one the caller acts on.
std::optional<platform::Url> urlOfAbsolutePath(const std::string& path) {
    if (!platform::path::isAbsolute(path)) {
        platform::log::warning("access asked for \"{}\", which is no absolute path", path);
        return std::nullopt;
    }
    return platform::Url::fileUrl(path);
}

}  // namespace

std::shared_ptr<GrantKeeper> GrantKeeper::fileAccessWithMessage(const std::string& messageFormat) {
    return std::make_shared<GrantKeeper>(messageFormat);
}

GrantKeeper::GrantKeeper(const std::string& messageFormat)
    : title(platform::localizedString("Allow Access")),
      message(withApplicationName(messageFormat)),
      prompt(platform::localizedString("Authorization")),
      defaultDelegate_(std::make_unique<GrantKeeperPersist>()),
      store_(defaultDelegate_.get()) {}

GrantKeeper::~GrantKeeper() = default;

void GrantKeeper::setBookmarkPersistanceDelegate(GrantKeeperProtocol* store) {
    store_ = store != nullptr ? store : defaultDelegate_.get();
}

bool GrantKeeper::accessFilePath(const std::string& path, bool persistPermission,
                                 const AccessBlock& block) {
    const auto url = urlOfAbsolutePath(path);
    return url && accessFileURL(*url, persistPermission, block);
}

bool GrantKeeper::accessFilePath(const std::string& path, const AccessBlock& block,
                                 bool persistPermission) {
    return accessFilePath(path, persistPermission, block);
}

bool GrantKeeper::accessFileURL(const platform::Url& url, bool persistPermission,
                                const AccessBlock& block) {
    return requestAccessPermissionsForFileURL(url, persistPermission,
                                              [&block](const platform::Url& granted, const auto&) {
                                                  // Access stays open for the life of the process,
                                                  // as later commands rely on it.
                                                  granted.startAccessingSecurityScopedResource();
                                                  block();
                                              });
}

bool GrantKeeper::accessFileURL(const platform::Url& url, const AccessBlock& block,
                                bool persistPermission) {
    return accessFileURL(url, persistPermission, block);
}

bool GrantKeeper::requestAccessPermissionsForFilePath(const std::string& path,
                                                      bool persistPermission,
                                                      const GrantBlock& block) {
    const auto url = urlOfAbsolutePath(path);
    return url && requestAccessPermissionsForFileURL(*url, persistPermission, block);
}

bool GrantKeeper::requestAccessPermissionsForFileURL(const platform::Url& url,
                                                     bool persistPermission,
                                                     const GrantBlock& block) {
    const platform::Url requested = requestedUrl(url);
    if (!requested.isValid()) {
        platform::log::warning("access asked for \"{}\", which is no absolute file path",
                               url.isValid() ? url.string() : std::string("(nothing)"));
        return false;
    }
    auto [granted, data] = storedGrant(requested);
    if (!granted) {
        granted = askPermissionForURL(requested);
        if (!granted) {
            return false;
        }
        if (persistPermission && !data) {
            data = persistPermissionURL(*granted);
        }
    }
    block(*granted, data);
    return true;
}

// The path under which the store keeps the grant it gave for requested: the requested path or
// the ancestor whose entry the lookup found (its parent's lookup gives something else).
std::string GrantKeeper::storedGrantPath(const platform::Url& requested,
                                         const platform::Data& found) {
    std::string path = requested.path();
    while (path != "/") {
        const std::string parent = platform::path::deletingLastComponent(path);
        if (store_->bookmarkDataForURL(platform::Url::fileUrl(parent, true)) != found) {
            break;
        }
        path = parent;
    }
    return path;
}

GrantKeeper::StoredGrant GrantKeeper::storedGrant(const platform::Url& requested) {
    auto data = store_->bookmarkDataForURL(requested);
    if (!data) {
        return {};
    }
    auto resolved = platform::resolveBookmarkData(
        *data, {.withSecurityScope = true, .withoutUserInterface = true});
    if (!resolved) {
        // The stored grant stays in hand: a new choice is used for this request only.
        return {std::nullopt, std::move(data)};
    }
    if (!resolved->isStale) {
        return {resolved->url, std::move(data)};
    }
    // The stale entry goes, whether it is the requested path's own or an ancestor's: left in
    // place it would be found, and fail, for every later request below it.
    store_->clearBookmarkDataForURL(
        platform::Url::fileUrl(storedGrantPath(requested, *data), true));
    // The scope of the old grant is what allows a fresh bookmark of the item to be made.
    const bool started = resolved->url.startAccessingSecurityScopedResource();
    auto fresh = persistPermissionURL(resolved->url);
    // An item that moved away from the requested path keeps its grant where it is now, but
    // no longer covers the request: the user is asked for it.
    if (fresh && platform::path::isInside(requested.path(), resolved->url.path())) {
        return {resolved->url, std::move(fresh)};
    }
    if (started) {
        resolved->url.stopAccessingSecurityScopedResource();
    }
    return {};
}

std::optional<platform::Data> GrantKeeper::persistPermissionURL(const platform::Url& url) {
    auto data = platform::createBookmarkData(url, {.securityScope = true});
    if (!data) {
        platform::log::info("no lasting access to {}: {}", url.path(),
                            data.error().localizedDescription());
        return std::nullopt;
    }
    store_->setBookmarkData(*data, url);
    return std::move(*data);
}

std::optional<platform::Data> GrantKeeper::persistPermissionPath(const std::string& path) {
    return persistPermissionURL(platform::Url::fileUrl(path));
}

bool GrantKeeper::respondsTo(std::string_view action) const {
    return action == kAuthorityRootAction;
}

bool GrantKeeper::performAction(std::string_view action, platform::ui::UiObject& sender) {
    (void)sender;
    if (!respondsTo(action)) {
        return false;
    }
    authorityRootDirectoryButtonClick();
    return true;
}

}  // namespace menuvia
