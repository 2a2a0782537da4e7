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

// The general reader alone, for every form the library reads: what decodePropertyList falls
// back on when the bytes are not in the form this platform writes.
std::optional<Value> decodeAnyPropertyList(const std::uint8_t* bytes, std::size_t size,
                                           std::string& failure);

// The library's writer alone, for every value and both forms: what serializePropertyList falls
// back on when the one-pass writer leaves a value to it. Logs when it had to repair text.
Data encodeAnyPropertyList(const Value& value, PropertyListFormat format);

}  // namespace platform::sim
