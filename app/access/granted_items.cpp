/*
 * Opens each path's place through the grant keeper, remembering the answer per place so that a
 * place is asked about once per call. The answers line up with the input paths.
 */
#include "app/access/granted_items.h"

#include <map>

#include "app/access/grant_keeper.h"
#include "platform/log.h"
#include "platform/path.h"

namespace menuvia {

std::vector<bool> grantedItems(GrantKeeper& keeper, const std::vector<std::string>& paths,
                               GrantedPlace place) {
    std::map<std::string, bool> answers;
    std::vector<bool> granted;
    granted.reserve(paths.size());
    for (const auto& path : paths) {
        if (path.empty()) {
            granted.push_back(false);
            continue;
        }
        // For a folder, /a/b/c.txt is checked as /a/b.
        const std::string checked =
            place == GrantedPlace::Item ? path : platform::path::deletingLastComponent(path);
        auto found = answers.find(checked);
        if (found == answers.end()) {
            // The empty block only opens the place; persistPermission true means a new grant is
            // kept in the store.
            found = answers.emplace(checked, keeper.accessFilePath(checked, true, [] {})).first;
        }
        granted.push_back(found->second);
        if (!found->second) {
            platform::log::info("{}: no access was granted; the item is left out", path);
        }
    }
    return granted;
}

}  // namespace menuvia
