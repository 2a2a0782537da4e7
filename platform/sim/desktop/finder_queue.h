#pragma once

// Finder's key queue. A key reaches Finder when it is posted; Finder handles it at once, or after
// the delay configured for it, and keys that arrive meanwhile wait their turn: a key's delay
// runs from when Finder is done with the keys ahead of it. Delayed keys are
// kept in the session state, so whichever process of the session touches the state after they
// are due handles them; the process that posted them also wakes to do so.

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/input.h"
#include "platform/sim/desktop/session_state.h"
#include "platform/sim/desktop/state_store.h"

namespace platform::sim {

// Seconds of the system's monotonic clock, the same in every process.
double monotonicSeconds();

std::string keyDelayKey(std::uint16_t keyCode, std::uint64_t modifiers);

// A key event Finder receives (frontmost, or posted to its process).
void deliverKeyToFinder(SessionState& state, SessionEffects& effects, const Event& event,
                        const std::filesystem::path& stateFolder);

// Handles every queued key that is due.
void applyDueFinderActions(SessionState& state, SessionEffects& effects,
                           const std::filesystem::path& stateFolder);

// Wakes this process when the next queued key is due, to handle it.
void scheduleFinderWork(const std::filesystem::path& stateFolder);

}  // namespace platform::sim
