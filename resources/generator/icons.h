#pragma once

// The bundle's images, drawn from a manifest. Each manifest line is
//     <kind> TAB <name> [TAB <colour as #RRGGBB>]
// and makes "<name>.png": kind "tile" is a coloured rounded square with a white sign (colour
// and sign follow from the name, so every icon is told apart and every build draws the same),
// "folder" a folder in the given colour, "template" a black sign on a clear ground (drawn by
// the menu bar in its own colour). Empty lines and lines starting with '#' are skipped.

#include <filesystem>
#include <string>

namespace menuvia::resources {

bool writeIcons(const std::filesystem::path& manifest, const std::filesystem::path& folder,
                int size, std::string& failure);

}  // namespace menuvia::resources
