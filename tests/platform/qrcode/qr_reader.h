#pragma once

// Reads pictures back with an independent decoder, so that what the platform draws is checked
// by what a phone's reader would see.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/qrcode.h"

namespace menuvia::testing {

// The text of the QR code in the picture, or nullopt when none can be read.
std::optional<std::string> readQrCode(const platform::QrImage& image);

// The greyscale pixels of PNG data, or nullopt when it is not a PNG.
std::optional<platform::QrImage> decodePng(const std::vector<std::uint8_t>& data);

}  // namespace menuvia::testing
