#pragma once

// The application among the user's login items: a bundle is a login item when one of the items
// resolves to the bundle's own location.

#include <optional>
#include <string>
#include <vector>

namespace platform {
class Bundle;
}

namespace menuvia {

// A snapshot of the user's login items (bundle paths, in order).
using LoginItemList = std::vector<std::string>;

bool isLoginItem(const platform::Bundle& bundle);
// Appends the bundle as the last login item.
void addToLoginItems(const platform::Bundle& bundle);
// Removes the bundle's item when there is one.
void removeFromLoginItems(const platform::Bundle& bundle);
// The first item of the list that resolves to the bundle's location; items whose bundle is gone
// are passed over.
std::optional<std::string> itemRefWithListRef(const platform::Bundle& bundle,
                                              const LoginItemList& list);

}  // namespace menuvia
