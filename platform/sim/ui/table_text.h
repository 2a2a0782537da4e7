#pragma once

// A table view as the terminal prints it: one line per row, a cell for every column.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::ui {
class TableView;
}

namespace platform::ui::detail {

// What a cell without text shows, and what an icon shows.
inline constexpr std::string_view kEmptyCellMark = "-";
inline constexpr std::string_view kIconMark = "*";

// "table, N rows (TITLE | ...):" and the rows below it, numbered from 1, the selected ones
// marked ">", every column padded to its widest cell so the columns line up.
std::string tableText(TableView& table);

// Columns a text takes on a terminal: two for East Asian wide characters, one for others; an
// invalid byte counts one.
std::size_t terminalWidth(std::string_view text);

}  // namespace platform::ui::detail
