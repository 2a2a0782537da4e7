#pragma once

// The system alert in the session state: its volume and its sound.

#include "platform/sim/desktop/session_state.h"
#include "platform/sim/desktop/state_store.h"

namespace platform::sim {

// Counts the alert and announces it to the session.
void soundAlert(SessionState& state, SessionEffects& effects);

// Sets the volume (kept within 0 to 1); a change is announced to the session.
void changeAlertVolume(SessionState& state, SessionEffects& effects, double volume);

}  // namespace platform::sim
