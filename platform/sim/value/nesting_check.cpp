/*
 * Sends the bytes to the binary shape check when they test as a binary property list, and to the
 * XML nesting check otherwise.
 */
#include "platform/sim/value/nesting_check.h"

#include "platform/sim/value/binary_layout.h"

namespace platform::sim {

bool propertyListShapeIsBounded(const std::uint8_t* bytes, std::size_t size, std::string& failure) {
    return isBinaryPropertyList(bytes, size) ? binaryShapeIsBounded(bytes, size, failure)
                                             : xmlNestingIsBounded(bytes, size, failure);
}

}  // namespace platform::sim
