#pragma once

#include <cstdint>

#include "platform/qrcode.h"

namespace platform::sim {

// True when a picture of width × height is allowed; 64-bit arithmetic so no size overflows.
inline bool isAllowedQrSize(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxQrImagePixels &&
           height <= kMaxQrImagePixels / width;
}

}  // namespace platform::sim
