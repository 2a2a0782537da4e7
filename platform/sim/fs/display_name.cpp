/*
 * Turns a path into the name shown to the person: its last component, without the extension when
 * that is hidden, with each colon shown as a slash.
 */
#include <algorithm>

#include "platform/fs.h"
#include "platform/path.h"

namespace platform::fs {

std::string displayName(const std::string& path) {
    std::string name = path::lastComponent(path);
    if (name == "/") {
        return name;
    }
    const auto hidden = isExtensionHidden(path);
    if (hidden && *hidden) {
        name = path::deletingExtension(name);
    }
    std::replace(name.begin(), name.end(), ':', '/');
    return name;
}

}  // namespace platform::fs
