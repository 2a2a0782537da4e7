#pragma once

// The pixels of a PNG as an independent decoder (libpng) reads them.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/qrcode.h"

namespace menuvia::testing {

// The greyscale pixels of PNG data, or nullopt when it is not a PNG.
std::optional<platform::QrImage> decodePng(const std::vector<std::uint8_t>& data);

}  // namespace menuvia::testing
