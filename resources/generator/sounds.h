#pragma once

// The application's three sounds, synthesized: the success chime ("Volume Mount"), the failure
// buzz ("Funk") and the crumple of direct deletion ("empty trash").

#include <filesystem>
#include <string>

namespace menuvia::resources {

// Writes "<name>.aiff" for each sound into folder; false (with failure set) when one cannot be
// written.
bool writeSounds(const std::filesystem::path& folder, std::string& failure);

}  // namespace menuvia::resources
