#include "platform/ui/cancelling_user_agent.h"

#include "platform/log.h"
#include "platform/ui/alert.h"
#include "platform/ui/menu.h"
#include "platform/ui/panels.h"

namespace platform::ui {

void CancellingUserAgent::cancel(Prompt& prompt) {
    log::info("nobody can answer {}; cancelled", prompt.describe());
    prompt.dismiss();
}

void CancellingUserAgent::answerAlert(Alert& alert) {
    cancel(alert);
}

void CancellingUserAgent::answerOpenPanel(OpenPanel& panel) {
    cancel(panel);
}

void CancellingUserAgent::answerSavePanel(SavePanel& panel) {
    cancel(panel);
}

void CancellingUserAgent::answerMenu(Menu& menu) {
    cancel(menu);
}

}  // namespace platform::ui
