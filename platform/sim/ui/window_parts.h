#pragma once

// The parts of an ordinary window that the window commands and its text work with.

#include <vector>

namespace platform::ui {

class Button;
class TableView;
class View;
class Window;

namespace detail {

// The first visible table of the window (in the shown tab), or nullptr.
TableView* shownTable(Window& window);
// Visible views of the window, depth first, without hidden ones and what they hold.
std::vector<View*> visibleControls(Window& window);
// A button that selects a tab: its title is the label of one of the window's tabs.
bool isTabButton(Window& window, const Button& button);

}  // namespace detail
}  // namespace platform::ui
