/*
 * Thin wrappers over the platform's alert-volume calls. A failed read logs its status and returns
 * NaN, which compares unequal to every volume.
 */
#include "app/input/alert_volume.h"

#include <limits>

#include "platform/input.h"
#include "platform/log.h"

namespace menuvia {

float alertVolume() {
    const auto reading = platform::readAlertVolume();
    if (reading.status != 0) {
        platform::log::error("Getting alert volume got error {}", reading.status);
        return std::numeric_limits<float>::quiet_NaN();
    }
    return reading.volume;
}

std::int32_t setAlertVolume(float volume) {
    return platform::setAlertVolume(volume);
}

}  // namespace menuvia
