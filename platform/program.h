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

}  // namespace platform
