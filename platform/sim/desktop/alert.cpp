// The system alert: its volume, its sound and their announcements.

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "platform/input.h"
#include "platform/sim/desktop/alert_state.h"

namespace platform {
namespace sim {

void soundAlert(SessionState& state, SessionEffects& effects) {
    ++state.alertSounds;
    effects.announce(kSystemBeepNotification);
}

void changeAlertVolume(SessionState& state, SessionEffects& effects, double volume) {
    // Clamping comes before the comparison, so a request of 1.7 is stored as 1.0, and repeating it
    // once the volume is 1.0 announces nothing.
    volume = std::clamp(volume, 0.0, 1.0);
    if (volume == state.alertVolume) {
        return;
    }
    state.alertVolume = volume;
    effects.announce(kAlertVolumeChangedNotification);
}

}  // namespace sim

namespace {
// What a reading reports when the session cannot be reached at all.
constexpr std::int32_t kSessionUnavailable = -50;
}  // namespace

AlertVolumeReading readAlertVolume() {
    // The reading starts as the unavailable status, so if the session callback never runs, the
    // caller gets -50 with volume 0.
    AlertVolumeReading reading{kSessionUnavailable, 0};
    sim::withSession([&](sim::SessionState& state, sim::SessionEffects&) {
        // A configured read failure is reported as its status with volume 0 in place of the stored
        // volume.
        if (state.alertVolumeReadFailure) {
            reading = {*state.alertVolumeReadFailure, 0};
        } else {
            reading = {0, static_cast<float>(state.alertVolume)};
        }
    });
    return reading;
}

std::int32_t setAlertVolume(float volume) {
    // NaN survives clamping and never compares equal, so it is refused before reaching the
    // session.
    if (std::isnan(volume)) {
        return kSessionUnavailable;
    }
    std::int32_t status = kSessionUnavailable;
    sim::withSession([&](sim::SessionState& state, sim::SessionEffects& effects) {
        sim::changeAlertVolume(state, effects, volume);
        // A reached session reports 0 even when the volume was already at the requested value.
        status = 0;
    });
    return status;
}

void playAlertSound() {
    sim::withSession([](sim::SessionState& state, sim::SessionEffects& effects) {
        sim::soundAlert(state, effects);
    });
}

}  // namespace platform
