#pragma once

// How the platform reads numbers and flags out of strings: leading white space is skipped and
// the longest numeric prefix is taken; text without one reads as zero / false.

#include <cstdint>
#include <string_view>

namespace platform::sim {

bool stringBoolValue(std::string_view text);
std::int64_t stringIntegerValue(std::string_view text);
double stringDoubleValue(std::string_view text);

}  // namespace platform::sim
