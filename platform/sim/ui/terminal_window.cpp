// The terminal agent at an ordinary window: it prints the window when it comes to the front
// and after every command, and takes commands while no prompt waits.

#include "platform/ui/terminal_user_agent.h"
#include "platform/ui/user_agent.h"
#include "platform/ui/window.h"
#include "platform/ui/window_commands.h"

namespace platform::ui {

bool TerminalUserAgent::hasWindowAtHand() const {
    return frontOrdinaryWindow() != nullptr;
}

void TerminalUserAgent::windowShown(Window& window) {
    if (questions_.empty()) {
        say(describeWindow(window) + windowCommandHint());
    }
    startReading();
    handleInput();
}

void TerminalUserAgent::answerWindowLine(const std::string& line) {
    Window* window = frontOrdinaryWindow();
    if (window == nullptr) {
        return;
    }
    const std::string problem = performWindowCommand(*window, line);
    // A command may have shown a prompt (an add opens a panel); that prompt speaks next.
    if (!questions_.empty()) {
        return;
    }
    if (Window* shown = frontOrdinaryWindow()) {
        say((problem.empty() ? "" : problem + "\n") + describeWindow(*shown) + windowCommandHint());
    }
}

}  // namespace platform::ui

namespace platform::ui {

void TerminalUserAgent::showWindowLater() {
    const std::weak_ptr<TerminalUserAgent> agent = weak_from_this();
    // The closed prompt's completion changes the window first, so it is printed as it left it.
    afterClosedPromptCompletion([agent] {
        auto self = agent.lock();
        Window* window = frontOrdinaryWindow();
        if (self && window != nullptr && self->questions_.empty()) {
            self->say(describeWindow(*window) + windowCommandHint());
        }
    });
}

}  // namespace platform::ui
