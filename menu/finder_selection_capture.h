#pragma once

// The Finder-selection capture: after a middle click over a Finder window or the desktop, the
// application drives Finder as a person would (brings the window forward or clicks the desktop,
// presses Command-C and Command-Option-C), reads the copied paths from the general pasteboard
// and pops up its menu for them. AppDelegate::willPopupMenu starts it; the fixed waits are here.

#include <chrono>

namespace menuvia {

// The pasteboard is looked at every millisecond, at most this many times (about 0.3 s).
inline constexpr std::chrono::milliseconds kPasteboardPollInterval{1};
inline constexpr int kPasteboardPollCount = 301;
// The menu follows a successful read after this pause.
inline constexpr std::chrono::milliseconds kMenuDelay{50};

}  // namespace menuvia
