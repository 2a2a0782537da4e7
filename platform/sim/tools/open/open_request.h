#pragma once

// What the open tool was asked to do, and doing it.

#include <string>
#include <vector>

namespace platform::sim::open_tool {

struct Request {
    std::string applicationName;                // -a
    std::string bundleIdentifier;               // -b
    bool newInstance = false;                   // -n
    bool reveal = false;                        // -R
    bool background = false;                    // -g
    std::vector<std::string> items;             // files, folders, applications or URLs
    std::vector<std::string> programArguments;  // after --args
};

// Carries the request out; returns the tool's exit status and writes the platform tool's
// messages to standard error.
int perform(const Request& request);

}  // namespace platform::sim::open_tool
