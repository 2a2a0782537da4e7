#pragma once

// Bookmarks: data that finds a file or folder again after it was renamed or moved. A bookmark
// keeps the item's path and its identity on the volume; resolving looks for the identity first
// (at the recorded path, then nearby), then falls back to the path. A bookmark made with a
// security scope gives, when resolved with one, a URL that can start security-scoped access
// (the sandbox's persistent grant).

#include "platform/fs_error.h"
#include "platform/url.h"
#include "platform/value.h"

namespace platform {

struct BookmarkCreationOptions {
    bool securityScope = false;
};

struct BookmarkResolutionOptions {
    bool withSecurityScope = false;
    bool withoutUserInterface = true;  // resolution never asks the user here
};

struct ResolvedBookmark {
    Url url;
    // The bookmark no longer describes the item exactly (it was moved or renamed, or another
    // item now stands at its path): make a fresh one from url.
    bool isStale = false;
};

// Bookmark data of the item a file URL names. Fails when the item does not exist, and, for a
// security-scoped bookmark inside the sandbox, when the process has no access to it and the URL
// carries no scope of its own (a URL resolved from a security-scoped bookmark does).
fs::Result<Data> createBookmarkData(const Url& url, const BookmarkCreationOptions& options = {});

// Fails with ErrorCode::CorruptData for data that is not a bookmark and ErrorCode::NoSuchFile
// when neither the identity nor the path finds anything.
fs::Result<ResolvedBookmark> resolveBookmarkData(const Data& data,
                                                 const BookmarkResolutionOptions& options = {});

}  // namespace platform
