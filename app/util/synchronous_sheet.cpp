#include "app/util/synchronous_sheet.h"

#include "platform/runloop.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

namespace menuvia {
namespace {

namespace ui = platform::ui;

// How long one turn of the wait lasts before it looks again whether the application ended.
constexpr platform::Seconds kWaitSlice{0.25};

void waitUntilAnswered(ui::Alert& alert) {
    auto& application = ui::Application::shared();
    const auto answeredOrEnded = [&] { return !alert.isShowing() || application.isTerminated(); };
    while (!answeredOrEnded()) {
        platform::RunLoop::main().runUntil(answeredOrEnded, kWaitSlice);
    }
    if (alert.isShowing()) {
        alert.dismiss();
    }
}

}  // namespace

void KQ_beginSheetModalForWindow(const std::shared_ptr<ui::Alert>& alert, ui::Window& window) {
    alert->beginSheetModalForWindow(window, {});
}

// The alert's buttons already end its showing with their own answer, 1000 plus their place, so
// the wait needs no buttons pointed elsewhere: pressing one is this very stop.
ui::ModalResponse KQ_stopSynchronousSheet(ui::Alert& alert, const ui::UiObject& sender) {
    const auto& buttons = alert.buttons();
    for (std::size_t index = 0; index < buttons.size(); ++index) {
        if (buttons[index].get() == &sender) {
            alert.pressButton(index);
            return ui::kAlertFirstButtonReturn + static_cast<ui::ModalResponse>(index);
        }
    }
    return ui::kModalResponseAbort;
}

ui::ModalResponse runModalSheetForWindow(const std::shared_ptr<ui::Alert>& alert,
                                         ui::Window& window) {
    KQ_beginSheetModalForWindow(alert, window);
    waitUntilAnswered(*alert);
    alert->window().orderOut();
    return alert->response().value_or(ui::kModalResponseAbort);
}

ui::ModalResponse runModalSheet(const std::shared_ptr<ui::Alert>& alert) {
    if (ui::Window* main = ui::Application::shared().mainWindow()) {
        return runModalSheetForWindow(alert, *main);
    }
    return alert->runModal();
}

}  // namespace menuvia
