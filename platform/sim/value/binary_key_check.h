#pragma once

// libplist 2.2 stops the process (a failed assertion) when asked for a dictionary key that
// holds a NUL character, which a binary property list can encode. This check finds such keys
// in the raw bytes first, so the reader can refuse the input instead.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::sim {

// For binary property lists: false, with the reason, when a dictionary key holds a NUL
// character or the object tables a key lookup needs are out of bounds. Other input passes.
bool binaryKeysAreReadable(const std::uint8_t* bytes, std::size_t size, std::string& failure);

}  // namespace platform::sim
