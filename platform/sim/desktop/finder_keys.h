#pragma once

// Finder's keyboard shortcuts: what a key press does once Finder handles it.

#include <filesystem>

#include "platform/input.h"
#include "platform/sim/desktop/session_state.h"
#include "platform/sim/desktop/state_store.h"

namespace platform::sim {

enum class FinderKeyAction {
    None,
    PasteCopies,        // Command-V
    PasteMoves,         // Command-Option-V
    CopyPathNames,      // Command-Option-C
    CopyItems,          // Command-C
    ToggleHiddenFiles,  // Command-Shift-period
};

// The action of a key-down event; None for anything else (key-ups included).
FinderKeyAction finderKeyAction(const Event& event);

void performFinderKeyAction(SessionState& state, SessionEffects& effects, FinderKeyAction action,
                            const std::filesystem::path& pasteboardFolder);

}  // namespace platform::sim
