#pragma once

// Answers of modal runs, sheets and panels, and the ways a prompt is shown.

#include <cstdint>

namespace platform::ui {

using ModalResponse = std::int64_t;

inline constexpr ModalResponse kModalResponseCancel = 0;
inline constexpr ModalResponse kModalResponseOK = 1;
inline constexpr ModalResponse kModalResponseStop = -1000;
inline constexpr ModalResponse kModalResponseAbort = -1001;
inline constexpr ModalResponse kModalResponseContinue = -1002;

// An alert answers with the button pressed: the first added button gives 1000, the next 1001...
inline constexpr ModalResponse kAlertFirstButtonReturn = 1000;
inline constexpr ModalResponse kAlertSecondButtonReturn = 1001;
inline constexpr ModalResponse kAlertThirdButtonReturn = 1002;

enum class Presentation {
    Modal,         // run modally: the call returns with the answer
    Sheet,         // attached to a window; the completion runs later from the main run loop
    Asynchronous,  // its own window, begun without waiting; the completion runs later
    PopUp,         // a menu popped up at a location and tracked until it closes
};

const char* describe(Presentation presentation);

}  // namespace platform::ui
