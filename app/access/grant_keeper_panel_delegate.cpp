/*
 * Keeps the requested path's components and enables a path in the panel only when its components
 * are a leading run of them, so the choice is the item or a folder above it.
 */
#include "app/access/grant_keeper_panel_delegate.h"

#include <algorithm>

#include "platform/path.h"

namespace menuvia {

GrantKeeperOpenSavePanelDelegate::GrantKeeperOpenSavePanelDelegate(const platform::Url& requested)
    : pathComponents(platform::path::components(requested.path())) {}

bool GrantKeeperOpenSavePanelDelegate::shouldEnableURL(platform::ui::SavePanel& panel,
                                                       const std::string& path) {
    (void)panel;
    // Compared by component, not by text: with /a/b/c requested, /a/b is enabled but /a/bc and
    // /a/b/c/d are not.
    const auto candidate = platform::path::components(path);
    return candidate.size() <= pathComponents.size() &&
           std::equal(candidate.begin(), candidate.end(), pathComponents.begin());
}

}  // namespace menuvia
