#pragma once

// The stores are XML property lists this platform wrote itself, tens of megabytes once a rule
// list holds a hundred thousand records. The general reader builds the library's whole tree
// first and then copies it into Values; this one reads the form the writer produces in one pass
// straight into Values. It takes nothing on trust: whatever it is not certain to read exactly
// as the general reader would (other markup, entities, comments, unusual numbers or dates,
// duplicate keys, nesting beyond the limit) makes it give up, and the general reader reads the
// bytes instead.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/value.h"

namespace platform::sim {

// The value, or nothing when the bytes are not in the written form.
std::optional<Value> readWrittenXmlPropertyList(const std::uint8_t* bytes, std::size_t size);

}  // namespace platform::sim
