#pragma once

// Files for the tool stand-in tests: small images written with the platform's encoders, and
// whole-file reads and writes.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/image.h"

namespace menuvia::testing {

using Bytes = std::vector<std::uint8_t>;

// A gradient, with a transparent left quarter when alpha is asked for.
platform::Bitmap gradient(int width, int height, bool alpha);
Bytes encoded(const platform::Bitmap& bitmap, platform::ImageFormat format);

Bytes fileBytes(const std::filesystem::path& path);
void putFile(const std::filesystem::path& path, const Bytes& bytes);

}  // namespace menuvia::testing
