#pragma once

// Reads pictures back with an independent decoder, so that what the platform draws is checked
// by what a phone's reader would see.

#include <optional>
#include <string>

#include "platform/qrcode.h"

namespace menuvia::testing {

// The text of the QR code in the picture, or nullopt when none can be read.
std::optional<std::string> readQrCode(const platform::QrImage& image);

}  // namespace menuvia::testing
