#pragma once

// Where a posted event goes: the event log, the cursor, the taps of the session, and the
// application that receives it (Finder acts on what it receives).

#include <cstdint>
#include <filesystem>

#include "platform/input.h"
#include "platform/sim/desktop/session_state.h"
#include "platform/sim/desktop/state_store.h"

namespace platform::sim {

// The distributed notifications that carry events to the taps of every process.
inline constexpr const char* kTapEventNotification = "org.menuvia.desktop.tapEvent";
inline constexpr const char* kTapNoticeNotification = "org.menuvia.desktop.tapNotice";

void routeSessionEvent(SessionState& state, SessionEffects& effects, const Event& event,
                       const std::filesystem::path& stateFolder);
void routeProcessEvent(SessionState& state, SessionEffects& effects, std::int32_t pid,
                       const Event& event, const std::filesystem::path& stateFolder);

}  // namespace platform::sim
