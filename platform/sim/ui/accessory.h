#pragma once

#include <string>

namespace platform::ui {
class Prompt;
class View;
}  // namespace platform::ui

namespace platform::ui::detail {

// The accessory view of an alert or a panel, or nullptr.
View* accessoryOf(Prompt& prompt);

// The accessory's controls as a person sees them: " label "...", button "..."".
std::string describeAccessory(View& accessory);

}  // namespace platform::ui::detail
