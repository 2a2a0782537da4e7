/*
 * Stores, reads and clears an item's custom icon as one attribute under kIconAttribute in the
 * attribute store. Setting and removing share changeIcon, which checks the path for write access
 * with links followed, then acts on what the check holds. An empty image is taken as a removal.
 * Reading only asks the store, and an empty stored value counts as no icon.
 */
#include <sys/stat.h>

#include <cerrno>

#include "platform/fs.h"
#include "platform/sim/fs/attribute_store.h"
#include "platform/sim/fs/own_attributes.h"
#include "platform/sim/fs/posix.h"
#include "platform/sim/fs/sandbox_check.h"

namespace platform::fs {
namespace {

using sim::fs::Access;
using sim::fs::Follow;

constexpr const char* kVerb = "changed";

// A null imageData removes the attribute; otherwise the attribute is set to those bytes.
Status changeIcon(const std::string& path, const Data* imageData) {
    const auto checked = sim::fs::checkedPath(path, Access::Write, Follow::Links, kVerb);
    if (!checked) {
        return checked.error();
    }
    // The check resolved the item; a link put in its place since is not followed.
    const Follow follow = checked->acting(Follow::Links);
    const auto item = sim::fs::statItem(checked->path(), follow);
    if (!item) {
        return makeError(ErrorCode::NoSuchFile, ENOENT, path, kVerb);
    }
    // A link found here is refused with ELOOP, so the icon never lands on a link.
    if (S_ISLNK(item->mode)) {
        return errorFromErrno(ELOOP, path, kVerb);
    }
    const auto& held = checked->path();
    const int error =
        imageData != nullptr
            ? sim::fs::attributes::set(held, sim::fs::kIconAttribute, *imageData, follow)
            : sim::fs::attributes::remove(held, sim::fs::kIconAttribute, follow);
    if (error != 0) {
        return errorFromErrno(error, path, kVerb);
    }
    return {};
}

}  // namespace

bool hasCustomIcon(const std::string& path) {
    return customIcon(path).has_value();
}

std::optional<Data> customIcon(const std::string& path) {
    // An unusable path reads as no icon rather than an error.
    if (!sim::fs::isUsablePath(path)) {
        return std::nullopt;
    }
    auto icon = sim::fs::attributes::get(path, sim::fs::kIconAttribute);
    // An empty value counts as absent, which matches setCustomIcon turning empty data into a
    // removal.
    if (icon && icon->empty()) {
        return std::nullopt;
    }
    return icon;
}

Status setCustomIcon(const std::string& path, const Data& imageData) {
    if (imageData.empty()) {
        return removeCustomIcon(path);
    }
    return changeIcon(path, &imageData);
}

Status removeCustomIcon(const std::string& path) {
    return changeIcon(path, nullptr);
}

}  // namespace platform::fs
