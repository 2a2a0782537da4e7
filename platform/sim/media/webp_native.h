#pragma once

// Moves the encoder settings between our form and libwebp's.

#include <webp/encode.h>

#include "platform/webp.h"

namespace platform::webp {

WebPConfig toNative(const Config& config);
Config fromNative(const WebPConfig& native);

}  // namespace platform::webp
