/*
 * Picks the icon for a path: an exact match against the home folder or one of the listed folders
 * below it loads the system's own icon file for that folder. Any other path, or a system icon file
 * that fails to load, falls back to the workspace's icon for the path. The image is named after
 * the system icon's path, or after the given path on fallback.
 */
#include "app/util/home_folder_icon.h"

#include <array>
#include <optional>
#include <utility>

#include "platform/folders.h"
#include "platform/system.h"
#include "platform/workspace.h"

namespace menuvia {
namespace {

// The folder below the home ("" for the home itself) and the system's icon file for it.
constexpr std::array<std::pair<const char*, const char*>, 9> kHomeFolderIcons = {{
    {"", "HomeFolderIcon.icns"},
    {"Desktop", "DesktopFolderIcon.icns"},
    {"Documents", "DocumentsFolderIcon.icns"},
    {"Public", "PublicFolderIcon.icns"},
    {"Pictures", "PicturesFolderIcon.icns"},
    {"Downloads", "DownloadsFolder.icns"},
    {"Movies", "MovieFolderIcon.icns"},
    {"Music", "MusicFolderIcon.icns"},
    {"Sites", "SitesFolderIcon.icns"},
}};

// Exact paths only: "home/", "~/Desktop" or another user's folders are no match.
std::optional<const char*> iconFileFor(const std::string& path) {
    // Read on each call, so the match follows the home folder's current value; with a home of
    // "/Users/u", "/Users/u/Desktop" matches the Desktop entry and "/Users/u" itself matches the
    // first entry.
    const std::string home = platform::folders::home();
    for (const auto& [folder, iconFile] : kHomeFolderIcons) {
        if (path == (*folder == '\0' ? home : home + "/" + folder)) {
            return iconFile;
        }
    }
    return std::nullopt;
}

platform::ui::Image imageOf(std::string name, platform::Data bytes) {
    platform::ui::Image image;
    image.name = std::move(name);
    image.representation = std::move(bytes);
    return image;
}

}  // namespace

platform::ui::Image homeSubfolderIcon(const std::string& path) {
    if (const auto iconFile = iconFileFor(path)) {
        if (auto icon = platform::system::systemIcon(*iconFile)) {
            return imageOf(platform::system::systemIconPath(*iconFile), std::move(*icon));
        }
    }
    return imageOf(path, platform::Workspace::shared().iconForFile(path));
}

}  // namespace menuvia
