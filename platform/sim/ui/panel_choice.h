#pragma once

#include <string>
#include <vector>

namespace platform::ui::detail {

// Tells the panel-choice observers what a person confirmed.
void notifyPanelChoice(const std::vector<std::string>& paths);

}  // namespace platform::ui::detail
