#pragma once

// Running an alert as a sheet while waiting for its answer, as a modal alert would: the caller
// gets the pressed button's answer (1000 for the first button) on return.

#include <memory>

#include "platform/ui/modal.h"

namespace platform::ui {
class Alert;
class UiObject;
class Window;
}  // namespace platform::ui

namespace menuvia {

// Begins the alert as a sheet on the window, keeps the main run loop turning until a button
// ends it, takes the alert's window off screen and returns the answer.
platform::ui::ModalResponse runModalSheetForWindow(
    const std::shared_ptr<platform::ui::Alert>& alert, platform::ui::Window& window);

// The same on the application's main window; without one the alert runs modally on its own.
platform::ui::ModalResponse runModalSheet(const std::shared_ptr<platform::ui::Alert>& alert);

// Ends the waiting run with the answer of the sender, one of the alert's buttons: 1000 plus its
// place among them. Returns that answer; a sender that is none of the alert's buttons changes
// nothing and answers kModalResponseAbort.
platform::ui::ModalResponse KQ_stopSynchronousSheet(platform::ui::Alert& alert,
                                                    const platform::ui::UiObject& sender);

// Begins the alert as a sheet on the window with no completion.
void KQ_beginSheetModalForWindow(const std::shared_ptr<platform::ui::Alert>& alert,
                                 platform::ui::Window& window);

}  // namespace menuvia
