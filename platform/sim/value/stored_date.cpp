/*
 * Turns a 1970-based Date into the clamped 32-bit seconds and microseconds that property lists
 * store.
 */
#include "platform/sim/value/stored_date.h"

#include <cmath>
#include <limits>

namespace platform::sim {

StoredDate storedDate(const Date& date) {
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    double sinceReference = date.secondsSince1970 - kSeconds1970To2001;
    if (std::isnan(sinceReference)) {
        sinceReference = 0;
    }
    sinceReference = std::fmin(std::fmax(sinceReference, kMin), kMax);
    double whole = std::trunc(sinceReference);
    double micros = std::round((sinceReference - whole) * 1e6);
    // Rounding can reach a whole second; for example, 0.9999996 rounds to 1000000 micros, which is
    // carried into whole.
    if (std::abs(micros) >= 1e6) {
        whole += micros > 0 ? 1 : -1;
        micros = 0;
    }
    return {static_cast<std::int32_t>(whole), static_cast<std::int32_t>(micros)};
}

}  // namespace platform::sim
