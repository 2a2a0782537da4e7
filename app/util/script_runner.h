#pragma once

// Running an AppleScript text through the system's script tool.

#include <string>

namespace menuvia {

// Logs the script, then starts the osascript tool with "-e" and the script as separate
// arguments (no shell ever reads it) and returns without waiting.
void runOsascript(const std::string& script);

}  // namespace menuvia
