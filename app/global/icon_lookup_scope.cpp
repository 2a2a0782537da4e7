/*
 * A thread-local cache lives from the first IconLookupScope made on a thread until the last one
 * there is destroyed. The depth counter tracks nesting, and when it returns to zero both the
 * container path and every folder listing are dropped. At depth zero, iconGroupContainer and
 * iconFolderMayHold look afresh each time. Inside a scope they fill the cache on first use and
 * reuse it afterwards.
 */
#include "app/global/icon_lookup_scope.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/folders.h"
#include "platform/fs.h"
#include "rules/app_group.h"

namespace menuvia {
namespace {

// A folder's names as listed; nothing when it could not be listed but may exist.
using Listing = std::optional<std::set<std::string, std::less<>>>;

struct ScopedLookups {
    int depth = 0;
    // The outer optional records whether a lookup has happened, and the inner one holds its
    // result, so a failed lookup is also remembered for the scope.
    std::optional<std::optional<std::string>> container;
    std::map<std::string, Listing, std::less<>> folders;
};

// Each thread has its own copy, so scopes on different threads neither share nor clear each
// other's entries.
thread_local ScopedLookups scoped;

std::optional<std::string> findGroupContainer() {
    auto container = platform::folders::groupContainer(kGroupSuite);
    if (!container) {
        return std::nullopt;
    }
    return std::move(*container);
}

Listing list(const std::string& folder) {
    auto names = platform::fs::contentsOfDirectory(folder);
    if (names) {
        return std::set<std::string, std::less<>>(names->begin(), names->end());
    }
    const auto code = names.error().code;
    if (code == platform::fs::ErrorCode::NoSuchFile ||
        code == platform::fs::ErrorCode::NotADirectory) {
        // An absent path is listed as empty, so iconFolderMayHold rules out every name in it. Any
        // other error gives nothing, which lets every name through to an actual read.
        return std::set<std::string, std::less<>>();
    }
    return std::nullopt;
}

}  // namespace

IconLookupScope::IconLookupScope() {
    ++scoped.depth;
}

IconLookupScope::~IconLookupScope() {
    if (--scoped.depth == 0) {
        scoped.container.reset();
        scoped.folders.clear();
    }
}

std::optional<std::string> iconGroupContainer() {
    if (scoped.depth == 0) {
        return findGroupContainer();
    }
    if (!scoped.container) {
        scoped.container = findGroupContainer();
    }
    return *scoped.container;
}

bool iconFolderMayHold(const std::string& folder, const std::string& fileName) {
    if (scoped.depth == 0) {
        return true;
    }
    auto entry = scoped.folders.find(folder);
    if (entry == scoped.folders.end()) {
        entry = scoped.folders.emplace(folder, list(folder)).first;
    }
    const Listing& names = entry->second;
    return !names || names->contains(fileName);
}

}  // namespace menuvia
