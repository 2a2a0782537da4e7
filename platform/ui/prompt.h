#pragma once

// A prompt is what a person is asked to answer: an alert, an open or save panel, a popped-up
// menu. The installed user agent is asked to answer it (user_agent.h); it answers by acting on
// the prompt as a person would, at once or later. A modal run keeps the main run loop turning
// while it waits for a later answer; a sheet or asynchronous panel is shown from the run loop
// and its completion runs from the run loop, as on the desktop the system was written for.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/modal.h"

namespace platform::ui {

class UserAgent;
class Window;

class Prompt : public std::enable_shared_from_this<Prompt> {
  public:
    enum class Kind { Alert, OpenPanel, SavePanel, Menu };

    Prompt(const Prompt&) = delete;
    Prompt& operator=(const Prompt&) = delete;
    virtual ~Prompt();

    virtual Kind promptKind() const = 0;
    // One line naming the kind and the texts, for logs, the terminal and test messages.
    virtual std::string describe() const = 0;

    // Shown and waiting for an answer.
    bool isShowing() const { return showing_; }
    Presentation presentation() const { return presentation_; }
    // The window a sheet is attached to, while it is shown as one.
    Window* sheetParent() const { return parent_; }
    // The answer of the latest showing, once it has ended.
    std::optional<ModalResponse> response() const { return response_; }

    // What Escape does: an alert presses its Escape button (or closes with the abort answer
    // when it has none), a panel cancels, a menu closes without a pick.
    virtual void dismiss() = 0;

  protected:
    Prompt() = default;

    // Shows the prompt and waits for the answer.
    ModalResponse runPrompt(Presentation how);
    // Shows the prompt from the main run loop and returns at once; the completion runs from the
    // run loop after the answer. Needs the prompt to be owned by a shared_ptr.
    void beginPrompt(Presentation how, Window* parent,
                     std::function<void(ModalResponse)> completion);
    // Ends the showing with the answer.
    void finish(ModalResponse response);

    virtual void askAgent(UserAgent& agent) = 0;
    virtual void willShow() {}

  private:
    friend class Window;
    void ask();
    void waitForAnswer();
    void detachFromParent();

    bool showing_ = false;
    bool asked_ = false;
    Presentation presentation_ = Presentation::Modal;
    Window* parent_ = nullptr;
    std::optional<ModalResponse> response_;
    std::function<void(ModalResponse)> completion_;
    std::shared_ptr<Prompt> keepAlive_;
    std::shared_ptr<UserAgent> agent_;
};

}  // namespace platform::ui
