#pragma once

// The items of a selection that may be handed on: each one's place (the item itself or its
// folder) is opened through the grant keeper, asking the person once per place, so no item
// travels on the strength of another item's grant.

#include <string>
#include <vector>

namespace menuvia {

class GrantKeeper;

enum class GrantedPlace { Item, Folder };

// One answer per path, in order: true when the grant keeper opened the item's place. Empty
// paths (items that no longer exist) are never granted. Each refusal is logged.
std::vector<bool> grantedItems(GrantKeeper& keeper, const std::vector<std::string>& paths,
                               GrantedPlace place);

}  // namespace menuvia
