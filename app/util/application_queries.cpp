/*
 * Answers questions about installed applications by asking the shared workspace and, for icons, by
 * scanning the top level of the Applications folder.
 */
#include "app/util/application_queries.h"

#include <utility>
#include <vector>

#include "platform/bundle.h"
#include "platform/folders.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "platform/workspace.h"

namespace menuvia {
namespace {

constexpr const char* kGenericApplicationIcon = "ApplicationIcon";

// An entry counts as hidden when its name starts with a dot or the file system flags it as hidden.
bool isHiddenEntry(const std::string& path) {
    return platform::path::lastComponent(path).starts_with('.') || platform::fs::isHidden(path);
}

platform::ui::Image iconOfItem(const std::string& path, platform::Data png) {
    platform::ui::Image icon;
    icon.name = path;
    icon.representation = std::move(png);
    return icon;
}

}  // namespace

// Installed means the workspace knows at least one path for the identifier.
bool isApplicationInstalled(const std::string& bundleIdentifier) {
    return !platform::Workspace::shared()
                .applicationPathsForBundleIdentifier(bundleIdentifier)
                .empty();
}

std::optional<std::string> bundleIdentifierForApplicationName(const std::string& name) {
    const auto path = platform::Workspace::shared().fullPathForApplication(name);
    if (!path) {
        return std::nullopt;
    }
    const auto bundle = platform::Bundle::atPath(*path);
    // A bundle with an empty identifier is answered the same as no application.
    if (!bundle || bundle->bundleIdentifier().empty()) {
        return std::nullopt;
    }
    return bundle->bundleIdentifier();
}

platform::ui::Image applicationIconForName(const std::string& text) {
    const std::string folder = platform::folders::applications();
    const auto entries = platform::fs::contentsOfDirectory(folder);
    for (const auto& entry : entries.valueOr({})) {
        const std::string path = platform::path::appendingComponent(folder, entry);
        // Matching is by prefix: an entry "Safari.app" matches the text "Safari Technology
        // Preview", and the first match in listing order wins.
        if (isHiddenEntry(path) || !text.starts_with(platform::path::deletingExtension(entry))) {
            continue;
        }
        auto png = platform::Workspace::shared().iconForFile(path);
        if (png.empty()) {
            // A match without icon data ends the scan with the generic icon; later entries are not
            // tried.
            break;
        }
        return iconOfItem(path, std::move(png));
    }
    platform::ui::Image generic;
    generic.name = kGenericApplicationIcon;
    return generic;
}

}  // namespace menuvia
