// The terminal agent holds the terminal while it is installed: the program's log lines would
// otherwise cut through the prompt a person is answering. Ordinary lines stay in the log file;
// warnings and errors are printed on lines of their own, and what was asked is asked again.

#include <mutex>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/runloop.h"
#include "platform/ui/terminal_user_agent.h"
#include "platform/ui/window_commands.h"
#include "terminal_render.h"

namespace platform::ui {

struct TerminalUserAgent::HeldLines {
    std::mutex mutex;
    std::vector<std::string> lines;
};

void TerminalUserAgent::holdTheTerminal() {
    held_ = std::make_shared<HeldLines>();
    const std::weak_ptr<TerminalUserAgent> agent = weak_from_this();
    holdToken_ = log::holdTerminal([held = held_, agent](const std::string& line) {
        bool first = false;
        {
            const std::lock_guard lock(held->mutex);
            first = held->lines.empty();
            held->lines.push_back(line);
        }
        if (first) {
            RunLoop::main().post([agent] {
                if (auto self = agent.lock()) {
                    self->showHeldLines();
                }
            });
        }
    });
}

std::string TerminalUserAgent::takeHeldLines() {
    std::vector<std::string> lines;
    if (held_) {
        const std::lock_guard lock(held_->mutex);
        lines.swap(held_->lines);
    }
    std::string text;
    for (const auto& line : lines) {
        text += line;
    }
    return text;
}

void TerminalUserAgent::showHeldLines() {
    const std::string lines = takeHeldLines();
    if (lines.empty()) {
        return;
    }
    std::string again;
    if (!questions_.empty() && shownQuestion_ == questions_.front()) {
        again = detail::renderHint(*questions_.front());
    } else if (questions_.empty() && hasWindowAtHand()) {
        again = windowCommandHint();
    }
    say("\n" + lines + again);
}

void TerminalUserAgent::releaseTheTerminal() {
    log::releaseTerminal(holdToken_);
    // Lines that came after the last turn of the run loop are not lost on the terminal.
    if (const std::string lines = takeHeldLines(); !lines.empty()) {
        out_ << "\n" << lines << std::flush;
    }
}

}  // namespace platform::ui
