#pragma once

// Commands on selected items ask for access to each item's folder before they touch the item.
// A selection from one folder window is a long run of items in one folder: once the folder has
// been granted, the items after it in the run are handled under that grant, whose scope stays
// open for the life of the process, instead of asking the grant keeper again for each one.
// A refusal is never carried over: the next item of that folder asks again, as it always has.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace menuvia {

class GrantKeeper;

class ItemFolderAccess {
  public:
    explicit ItemFolderAccess(GrantKeeper& keeper) : keeper_(keeper) {}

    // Runs block with access to the folder of the item at path (persistPermission YES); false,
    // and block not run, when access is refused.
    bool access(const std::string& path, const std::function<void()>& block);

  private:
    GrantKeeper& keeper_;
    std::optional<std::string> grantedFolder_;
};

// Runs body for each path, in order, with access to its folder; an item whose folder access is
// refused is skipped.
void accessItemFolders(GrantKeeper& keeper, const std::vector<std::string>& paths,
                       const std::function<void(const std::string&)>& body);

}  // namespace menuvia
