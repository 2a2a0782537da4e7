#pragma once

// Storage for the pixels of large images.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::sim::media {

// Reserves room for `size` bytes without touching it, so memory still follows the rows as they
// are written. A buffer of many megabytes is offered large pages where the system gives them
// on request: filling a 12-megapixel picture then takes a few dozen page faults, not thousands.
void reservePixelMemory(std::vector<std::uint8_t>& pixels, std::size_t size);

}  // namespace platform::sim::media
