/*
 * Finds the application among the user's login items by comparing resolved locations: the bundle's
 * path and each item are resolved through links and "." / "..", and an item counts only when both
 * give the same text. Checking and removing read a fresh list from the platform each time; adding
 * appends the bundle path without looking for one already there.
 */
#include "app/util/login_item.h"

#include "platform/bundle.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "platform/workspace.h"

namespace menuvia {
namespace {

// Where an item leads: its location with links and "." / ".." resolved; nothing when it leads
// nowhere.
std::optional<std::string> resolvedLocation(const std::string& item) {
    if (item.empty() || !platform::fs::exists(item)) {
        return std::nullopt;
    }
    return platform::path::standardized(platform::fs::resolvingSymbolicLinks(item));
}

}  // namespace

std::optional<std::string> itemRefWithListRef(const platform::Bundle& bundle,
                                              const LoginItemList& list) {
    const auto own = resolvedLocation(bundle.bundlePath().string());
    if (!own) {
        return std::nullopt;
    }
    for (const auto& item : list) {
        // An item that no longer exists resolves to nothing and so never equals own, which is
        // known to hold a value here.
        if (resolvedLocation(item) == own) {
            return item;
        }
    }
    return std::nullopt;
}

bool isLoginItem(const platform::Bundle& bundle) {
    return itemRefWithListRef(bundle, platform::loginItems()).has_value();
}

void addToLoginItems(const platform::Bundle& bundle) {
    platform::addLoginItem(bundle.bundlePath().string());
}

void removeFromLoginItems(const platform::Bundle& bundle) {
    if (const auto item = itemRefWithListRef(bundle, platform::loginItems())) {
        platform::removeLoginItem(*item);
    }
}

}  // namespace menuvia
