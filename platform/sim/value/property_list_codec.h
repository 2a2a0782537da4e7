#pragma once

// Conversion between Value and property-list bytes, reporting why input was refused instead of
// logging, so each caller logs one line that names its own source.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/value.h"

namespace platform::sim {

std::optional<Value> decodePropertyList(const std::uint8_t* bytes, std::size_t size,
                                        std::string& failure);

}  // namespace platform::sim
