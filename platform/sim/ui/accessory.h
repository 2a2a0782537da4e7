#pragma once

#include <string>

namespace platform::ui {
class View;
}

namespace platform::ui::detail {

// The accessory's controls as a person sees them: " label "...", button "..."".
std::string describeAccessory(View& accessory);

}  // namespace platform::ui::detail
