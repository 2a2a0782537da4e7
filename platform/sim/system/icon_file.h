#pragma once

// A look at the icon file container ("icns", its length, then entries of a four-letter type and
// a length that counts the entry's own 8-byte header, all big-endian), enough to tell a usable
// icon file from anything else.

#include <cstdint>
#include <span>

namespace platform::sim::system {

// The container is whole (every entry lies inside the length the file declares, which is the
// file's size) and at least one entry holds an image: PNG data whose header reads, or the
// small icons' ARGB form.
bool isIconFile(std::span<const std::uint8_t> bytes);

}  // namespace platform::sim::system
