#pragma once

// The agent for a program that nobody answers: every alert is dismissed (its Escape button,
// else no button), every panel cancelled, every menu closed; each is logged.

#include "platform/ui/user_agent.h"

namespace platform::ui {

class CancellingUserAgent : public UserAgent {
  public:
    void answerAlert(Alert& alert) override;
    void answerOpenPanel(OpenPanel& panel) override;
    void answerSavePanel(SavePanel& panel) override;
    void answerMenu(Menu& menu) override;

  private:
    void cancel(Prompt& prompt);
};

}  // namespace platform::ui
