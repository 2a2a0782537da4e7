#pragma once

// A person at an ordinary window (the settings window), in words. Nothing is drawn, so the
// terminal agent prints what the window shows and answer scripts act on it with the same
// commands a person types (docs/user-agent.md lists them):
//
//   tab NAME | tab N        select a tab (its tab button is clicked when the window has one)
//   switch TITLE            click the checkbox of that title outside the table
//   click TITLE             click the button of that title
//   add                     click "Add"
//   remove ROW              select the row, then click "Remove"
//   select ROW              click the row in the shown table
//   toggle ROW [COLUMN]     click the checkbox in the row (the first one, or the column's)
//   rename ROW TEXT         type the text into the row's editable field and end editing
//   move ROW TO             drag the row and drop it above row TO (one past the last: the end)
//   show                    print the window again
//
// Rows count from 1. A TITLE or TEXT is quoted ("..." with \" \\ \n \t escapes) or, as the
// last argument, the rest of the line.

#include <string>
#include <string_view>

namespace platform::ui {

class Window;

// The tabs, the shown table with its rows, the switches, buttons and texts of the window.
std::string describeWindow(Window& window);

// Whether the command's first word is one of the commands above.
bool isWindowCommand(std::string_view command);

// Carries out one command; "" when it was done, else why not. "show" gives "".
std::string performWindowCommand(Window& window, std::string_view command);

// The visible ordinary window in front (no alert or panel); nullptr when there is none.
Window* frontOrdinaryWindow();

// One line naming the commands, for the terminal.
std::string windowCommandHint();

}  // namespace platform::ui
