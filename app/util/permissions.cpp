/*
 * Two write checks: one asks the platform about this process's access, the other reads the item's
 * owner and mode bits.
 */
#include "app/util/permissions.h"

#include <cstdint>

#include "platform/fs.h"

namespace menuvia {
namespace {

constexpr std::uint32_t kGroupWrite = 0020;
constexpr std::uint32_t kOthersWrite = 0002;

}  // namespace

bool isPathWritable(const std::string& path) {
    return platform::fs::isWritable(path);
}

bool hasWritePermission(const std::string& path) {
    const auto attributes = platform::fs::attributes(path);
    if (!attributes) {
        return false;
    }
    if (attributes->ownedByCurrentUser) {
        return true;
    }
    // Group or others write bit; either one set is enough.
    return (attributes->permissions & (kGroupWrite | kOthersWrite)) != 0;
}

}  // namespace menuvia
