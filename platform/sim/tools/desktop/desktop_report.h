#pragma once

// What the simulated screen shows and what the programs did, printed for a person: screens,
// pointer, windows, Finder's windows and selections, the alert, recorded events and opened items.

#include <cstddef>

namespace platform::sim::desktop_tool {

void printSession(std::size_t eventCount);

}  // namespace platform::sim::desktop_tool
