#pragma once

// The benchmark's child side: one image command of the application run in this process, as
// MenuviaPro runs it (sandboxed, the source's folder granted), in the session the environment
// names.

#include <string>

#include "platform/value.h"

namespace menuvia::bench {

// The option that makes the benchmark program a child: --run ACTION SOURCE.
inline constexpr const char* kRunOption = "--run";

// The action dictionary of an image command on the sources ("a|b|c" for several), as the
// Finder extension hands it over.
platform::Value imageRequest(const std::string& action, const std::string& sources);

// Begins the line of the child's output that gives the command's own time.
inline constexpr const char* kCommandSecondsTag = "command-seconds";

// Runs the command on the source (several, for the conversions, as "a|b|c"); 0 when it ended
// with the success sound. Prints the command's own time in seconds.
int runImageCommand(const std::string& action, const std::string& source);

}  // namespace menuvia::bench
