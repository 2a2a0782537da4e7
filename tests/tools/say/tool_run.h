#pragma once

// Runs one of the platform's tool stand-ins as a separate program, as the system does.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace menuvia::testing {

struct ToolRun {
    int exitStatus = -1;  // -1 when it could not be started or did not exit normally
    std::string standardError;
};

// The program gets this process's environment with the given variables replaced, and
// standard input from stdinFile (or /dev/null when empty).
ToolRun runTool(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& environment = {},
                const std::filesystem::path& stdinFile = {});

}  // namespace menuvia::testing
