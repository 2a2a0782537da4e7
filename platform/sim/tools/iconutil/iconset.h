#pragma once

// Reading an icon set: a folder of PNG images named by the size they show, each of which
// becomes one entry of the icon file.

#include <string>
#include <vector>

#include "platform/sim/tools/iconutil/icns_writer.h"

namespace platform::sim::iconutil {

// The entries for the images found in the set, in the set's order. False, with the reason in
// failure, when the folder is missing or empty of icon images, or when an image cannot be read
// or has the wrong size.
bool readIconset(const std::string& folder, std::vector<IcnsEntry>& entries, std::string& failure);

// Beside the set, named like it with the extension icns.
std::string defaultIcnsPath(const std::string& folder);

}  // namespace platform::sim::iconutil
