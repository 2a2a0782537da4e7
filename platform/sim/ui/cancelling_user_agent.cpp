/*
 * A user agent that answers every prompt by logging it and dismissing it, as a cancel.
 */
#include "platform/ui/cancelling_user_agent.h"

#include "platform/log.h"
#include "platform/ui/prompt.h"

namespace platform::ui {

void CancellingUserAgent::answerPrompt(Prompt& prompt) {
    log::info("nobody can answer {}; cancelled", prompt.describe());
    prompt.dismiss();
}

}  // namespace platform::ui
