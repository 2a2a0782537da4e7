#pragma once

// The first call of every program's main: names the program in the log, finds its bundle, points
// the standard user defaults at the bundle identifier's domain and, when the bundle declares the
// sandbox ("AppSandbox" true in Info.plist), enters it with the bundle's app groups ("AppGroups").

#include <string>
#include <string_view>
#include <vector>

namespace platform {

void initializeProgram(int argc, char** argv, std::string_view programName);

// The arguments the program was started with, the program path first (empty before
// initializeProgram).
const std::vector<std::string>& programArguments();

// Ends the program at once with status: no termination step, no exit handlers, no destructors
// (a relaunch ends so while the new instance starts). Buffered output is written out first.
[[noreturn]] void exitImmediately(int status);

// Writes the text to standard error as it is: messages a program prints in the platform's own
// words, beside its log lines.
void writeStandardError(std::string_view text);

}  // namespace platform
