#include "app/access/grant_keeper.h"

#include "app/not_available.h"

namespace menuvia {

std::shared_ptr<GrantKeeper> GrantKeeper::fileAccessWithMessage(const std::string& messageFormat) {
    return std::make_shared<GrantKeeper>(messageFormat);
}

GrantKeeper::GrantKeeper(const std::string& messageFormat) : message(messageFormat) {}

GrantKeeper::~GrantKeeper() = default;

bool GrantKeeper::accessFilePath(const std::string& path, bool persistPermission,
                                 const AccessBlock& block) {
    (void)path;
    (void)persistPermission;
    (void)block;
    notAvailableYet("file access");
    return false;
}

}  // namespace menuvia
