#pragma once

// Property-list strings are Unicode. Text from outside (file names on Linux, for instance) may
// hold bytes that are not UTF-8; the binary writer would turn those into a file no reader
// accepts, so they are replaced before writing.

#include <string>
#include <string_view>

namespace platform::sim {

bool isValidUtf8(std::string_view text);
// The text with every byte that is not part of a valid UTF-8 sequence replaced by U+FFFD.
std::string repairUtf8(std::string_view text);

}  // namespace platform::sim
