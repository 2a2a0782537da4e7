#pragma once

#include <string_view>

namespace platform::sim {

// The version every program and tool of this build reports (the project's version).
std::string_view projectVersion();

}  // namespace platform::sim
