#pragma once

// How a date is stored: whole seconds and microseconds since 1 January 2001, each in 32 bits,
// as the library keeps them. Both writers store a date through this, so both write the same.

#include <cstdint>

#include "platform/value.h"

namespace platform::sim {

// Property-list dates count from 1 January 2001; ours from 1970.
inline constexpr double kSeconds1970To2001 = 978307200.0;

struct StoredDate {
    std::int32_t seconds = 0;  // whole seconds since 2001, truncated towards zero
    std::int32_t micros = 0;   // the rest, with the sign of the seconds
};

// Dates beyond the 32-bit seconds (about 1933 to 2069) are pinned to the nearest one stored;
// not-a-number is the reference date itself.
StoredDate storedDate(const Date& date);

}  // namespace platform::sim
