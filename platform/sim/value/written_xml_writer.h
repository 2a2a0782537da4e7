#pragma once

// The stores are rewritten whole on every change, tens of megabytes once a rule list holds a
// hundred thousand records. The library first builds a tree of its own from the value and then
// writes that; this writes the value's XML in one pass, exactly the bytes the library writes.
// Whatever it is not certain to write exactly so (text with a NUL byte or that is not UTF-8,
// which the library's writing repairs or cuts short, nesting beyond the limit, a null root) it
// leaves to the library.

#include <optional>

#include "platform/value.h"

namespace platform::sim {

// The XML property list of the value, or nothing when the library must write it.
std::optional<Data> writeWrittenXmlPropertyList(const Value& value);

}  // namespace platform::sim
