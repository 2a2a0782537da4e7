#pragma once

// The "--version" flag every command-line tool of this build answers.

#include <CLI/CLI.hpp>

#include <string>
#include <string_view>

#include "platform/sim/core/version.h"

namespace platform::sim {

inline void addVersionFlag(CLI::App& app, std::string_view toolName) {
    app.set_version_flag("--version", std::string(toolName) + " " + std::string(projectVersion()));
}

}  // namespace platform::sim
