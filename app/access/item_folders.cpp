/*
 * Remembers the last folder that was granted and runs an item's block directly while items stay in
 * it. The grant keeper is asked only when the folder changes or the last request was refused.
 */
#include "app/access/item_folders.h"

#include "app/access/grant_keeper.h"
#include "platform/path.h"

namespace menuvia {

bool ItemFolderAccess::access(const std::string& path, const std::function<void()>& block) {
    std::string folder = platform::path::deletingLastComponent(path);
    if (grantedFolder_ == folder) {
        block();
        return true;
    }
    const bool granted = keeper_.accessFilePath(folder, true, block);
    // A refusal clears the remembered folder, so the next item asks again.
    grantedFolder_ = granted ? std::optional(std::move(folder)) : std::nullopt;
    return granted;
}

void accessItemFolders(GrantKeeper& keeper, const std::vector<std::string>& paths,
                       const std::function<void(const std::string&)>& body) {
    ItemFolderAccess folders(keeper);
    for (const auto& path : paths) {
        folders.access(path, [&] { body(path); });
    }
}

}  // namespace menuvia
