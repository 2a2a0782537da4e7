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
        sayWindow(window, "", false);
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
        const std::string verb = line.substr(0, line.find(' '));
        if (line.empty()) {
            say(windowCommandHint());
        } else {
            sayWindow(*shown, problem, verb == "show" || verb == "?");
        }
    }
}

// A window printed again unchanged only pushes the rows the person reads off the screen: it is
// printed when it changed or when asked for, else a line says it stays as it was.
void TerminalUserAgent::sayWindow(Window& window, const std::string& problem, bool always) {
    const std::string text = describeWindow(window);
    const std::string said = problem.empty() ? "" : problem + "\n";
    if (always || text != shownWindowText_) {
        say(said + text + windowCommandHint());
        shownWindowText_ = text;
    } else if (!windowPrintedLast_) {
        say(said + "\n[window] " + window.title() + " (unchanged; show prints it)\n" +
            windowCommandHint());
    } else if (!problem.empty()) {
        say(said + windowCommandHint());
    }
    windowPrintedLast_ = true;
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
            self->sayWindow(*window, "", false);
        }
    });
}

}  // namespace platform::ui
