#pragma once

// The access panel's delegate: only the requested item and the folders above it can be chosen,
// so the user grants that item or one of its ancestors, up to "/".

#include <string>
#include <vector>

#include "platform/ui/panels.h"
#include "platform/url.h"

namespace menuvia {

class GrantKeeperOpenSavePanelDelegate : public platform::ui::PanelDelegate {
  public:
    explicit GrantKeeperOpenSavePanelDelegate(const platform::Url& requested);  // initWithFileURL

    bool shouldEnableURL(platform::ui::SavePanel& panel, const std::string& path) override;

    std::vector<std::string> pathComponents;
};

}  // namespace menuvia
