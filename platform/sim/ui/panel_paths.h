#pragma once

// Paths as a person gives them to a panel, and what kind of item a panel shows at a path.

#include <string>

namespace platform::ui::detail {

// An absolute, normal path without a trailing "/": "~" and "~/x" are in the home folder, a
// relative path is in folder (the home folder when folder is empty).
std::string panelPath(const std::string& path, const std::string& folder);

enum class ItemKind { Missing, File, Folder, Package };
// Packages (application bundles and the like) are folders that panels show as files.
ItemKind itemKind(const std::string& path);

std::string parentFolder(const std::string& path);
std::string lastComponent(const std::string& path);
// The extension without the dot, "" when none.
std::string extensionOf(const std::string& path);
bool sameTextIgnoringCase(const std::string& a, const std::string& b);

}  // namespace platform::ui::detail
