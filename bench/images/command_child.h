#pragma once

// The benchmark's child side: one image command of the application run in this process, as
// MenuviaPro runs it (sandboxed, the source's folder granted), in the session the environment
// names.

#include <string>

namespace menuvia::bench {

// The option that makes the benchmark program a child: --run ACTION SOURCE.
inline constexpr const char* kRunOption = "--run";

// Runs the command on the source (several, for the conversions, as "a|b|c"); 0 when it ended
// with the success sound.
int runImageCommand(const std::string& action, const std::string& source);

}  // namespace menuvia::bench
