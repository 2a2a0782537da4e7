#pragma once

// The agent for a program that nobody answers: every alert is dismissed (its Escape button,
// else no button), every panel cancelled, every menu closed; each is logged.

#include "platform/ui/user_agent.h"

namespace platform::ui {

class CancellingUserAgent : public UserAgent {
  public:
    void answerPrompt(Prompt& prompt) override;
};

}  // namespace platform::ui
