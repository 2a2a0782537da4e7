/*
 * The reminder runs modally and returns only once it is dismissed. Only then is a one-point mouse
 * move posted, and the settings page is scheduled on the main run loop.
 */
#include "app/input/accessibility_alert.h"

#include <memory>

#include "app/input/synthetic_input.h"
#include "platform/bundle.h"
#include "platform/input.h"
#include "platform/runloop.h"
#include "platform/ui/alert.h"
#include "platform/workspace.h"

namespace menuvia {
namespace {

constexpr platform::Seconds kSettingsDelay{0.5};

void nudgeCursor() {
    const platform::Point cursor = platform::cursorPosition();
    // The offset position goes through kMouseActionMoved with the left button, the only pairing
    // that posts a move.
    postMouseEvent(kLeftMouseButton, kMouseActionMoved, static_cast<float>(cursor.x - 1),
                   static_cast<float>(cursor.y - 1));
}

}  // namespace

void showAccessibilityAlert(const std::string& message) {
    auto alert = std::make_shared<platform::ui::Alert>();
    alert->setMessageText(platform::localizedString("Warm reminder"));
    alert->setInformativeText(platform::localizedString(message));
    alert->addButton(platform::localizedString("OK"));
    alert->runModal();

    nudgeCursor();
    platform::RunLoop::main().postAfter(
        kSettingsDelay, [] { platform::Workspace::shared().openURL(kAccessibilitySettingsURL); });
}

}  // namespace menuvia
