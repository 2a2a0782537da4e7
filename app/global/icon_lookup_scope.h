#pragma once

// Menus look for an icon file of every item in the app-group container's icon folders, and for
// most items there is none. While an IconLookupScope lives on a thread, the container is found
// once and each icon folder is listed once for that thread's lookups, so a missing icon costs no
// look of its own. Nothing outlives the outermost scope: the next menu sees every icon added,
// changed or removed since. Scopes nest.

#include <optional>
#include <string>

namespace menuvia {

class IconLookupScope {
  public:
    IconLookupScope();
    ~IconLookupScope();
    IconLookupScope(const IconLookupScope&) = delete;
    IconLookupScope& operator=(const IconLookupScope&) = delete;
};

// The app-group container (created when missing); within a scope, found once.
std::optional<std::string> iconGroupContainer();

// Whether folder may hold a file named fileName. Outside a scope always true (the caller looks);
// within one, what the folder's listing says. A folder that is absent holds nothing; one that
// cannot be listed for another reason may hold anything.
bool iconFolderMayHold(const std::string& folder, const std::string& fileName);

}  // namespace menuvia
