#pragma once

// How the terminal agent prints prompts, and the accessory controls it numbers.

#include <string>
#include <vector>

namespace platform::ui {
class Alert;
class Button;
class Menu;
class Prompt;
class SavePanel;
class View;
}  // namespace platform::ui

namespace platform::ui::detail {

std::string renderPrompt(Prompt& prompt);
// The question asked below a prompt.
std::string renderHint(Prompt& prompt);
// The visible buttons of an accessory view, in the order printed (numbered from 1).
std::vector<Button*> accessoryButtons(View* accessory);

}  // namespace platform::ui::detail
