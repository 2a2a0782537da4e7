/*
 * Shows an open panel that accepts folders and, on request, files, as a sheet when a window is
 * given, and hands the confirmed choice to the caller as file URLs.
 */
#include "app/panels.h"

#include <memory>
#include <utility>

#include "platform/bundle.h"
#include "platform/ui/modal.h"
#include "platform/ui/panels.h"

namespace menuvia {

void NSPanels::openNSOpenPanelAtWindow(platform::ui::Window* window, const std::string& message,
                                       bool allowsMultipleSelection, bool canChooseFiles,
                                       ReturnBlock returnBlock) {
    auto panel = std::make_shared<platform::ui::OpenPanel>();
    panel->setCanChooseDirectories(true);
    panel->setCanChooseFiles(canChooseFiles);
    panel->setAllowsMultipleSelection(allowsMultipleSelection);
    panel->setMessage(message);
    panel->setPrompt(platform::localizedString("OK"));

    // The panel keeps itself alive while it shows; the completion only needs its choice.
    auto completion = [weakPanel = std::weak_ptr<platform::ui::OpenPanel>(panel),
                       block = std::move(returnBlock)](platform::ui::ModalResponse response) {
        // The weak reference does not keep the panel alive; if it is already gone, the panel was
        // cancelled or no block was given, nothing is reported.
        const auto shown = weakPanel.lock();
        if (response != platform::ui::kModalResponseOK || !shown || !block) {
            return;
        }
        // The panel answers with paths; each becomes a file URL, in the order the panel lists
        // them.
        std::vector<platform::Url> urls;
        for (const auto& path : shown->urls()) {
            urls.push_back(platform::Url::fileUrl(path));
        }
        block(urls);
    };
    if (window != nullptr) {
        panel->beginSheetModalForWindow(*window, std::move(completion));
    } else {
        panel->begin(std::move(completion));
    }
}

}  // namespace menuvia
