#pragma once

#include <filesystem>

namespace menuvia::testing {

// Writes a mono 16-bit tone of the given length (AIFF for a .aiff path) and returns its path.
std::filesystem::path writeTone(const std::filesystem::path& path, int frames,
                                int sampleRate = 22050);

}  // namespace menuvia::testing
