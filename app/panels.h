#pragma once

// The folder chooser of the commands that copy or move items to a folder the person picks.

#include <functional>
#include <string>
#include <vector>

#include "platform/url.h"

namespace platform::ui {
class Window;
}

namespace menuvia {

class NSPanels {
  public:
    NSPanels() = delete;

    using ReturnBlock = std::function<void(const std::vector<platform::Url>& urls)>;

    // Shows an open panel in which folders can always be chosen and files as canChooseFiles
    // says, as a sheet on window (on its own without one), and returns at once. Only a
    // confirmed panel calls returnBlock, from the main run loop, with the chosen items; a
    // cancelled one ends quietly.
    static void openNSOpenPanelAtWindow(platform::ui::Window* window, const std::string& message,
                                        bool allowsMultipleSelection, bool canChooseFiles,
                                        ReturnBlock returnBlock);
};

}  // namespace menuvia
