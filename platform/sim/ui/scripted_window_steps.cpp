// Scripted commands for ordinary windows: an expectation that matches no prompt, met when its
// window is in front and the expectations before it were met.

#include "describe_text.h"
#include "platform/log.h"
#include "platform/ui/scripted_user_agent.h"
#include "platform/ui/user_agent.h"
#include "platform/ui/window.h"
#include "platform/ui/window_commands.h"

namespace platform::ui {

// Returns the expectation itself so commands can be chained.
Expectation& Expectation::command(std::string line) {
    windowCommands_.push_back(std::move(line));
    return *this;
}

// For example, with any title and commands {"close", "zoom"}, the text grows to "window -> close;
// zoom;" and the last ";" is removed.
std::string Expectation::describeWindowCommands() const {
    std::string out = "window";
    if (!primary_.isAny()) {
        out += " " + primary_.describe();
    }
    out += " ->";
    for (const auto& line : windowCommands_) {
        out += " " + line + ";";
    }
    if (!windowCommands_.empty()) {
        out.pop_back();
    }
    return out;
}

Expectation& ScriptedUserAgent::expectWindow(TextMatch title) {
    // Uses the alert kind only as a placeholder: window_ marks it, and its text match is compared
    // with window titles.
    Expectation expectation(Prompt::Kind::Alert, std::move(title));
    expectation.window_ = true;
    expectations_.push_back(std::move(expectation));
    return expectations_.back();
}

void ScriptedUserAgent::windowShown(Window& window) {
    (void)window;
    scheduleWindowCommands();
}

void ScriptedUserAgent::promptClosed(const Prompt& prompt) {
    (void)prompt;
    scheduleWindowCommands();
}

void ScriptedUserAgent::scheduleWindowCommands() {
    // At most one run is pending, and only when the front expectation belongs to a window.
    if (windowCommandsPosted_ || expectations_.empty() || !expectations_.front().window_) {
        return;
    }
    windowCommandsPosted_ = true;
    // What the closed prompt's completion does comes first.
    const std::weak_ptr<int> alive = lifeToken_;
    afterClosedPromptCompletion([this, alive] {
        if (!alive.expired()) {
            windowCommandsPosted_ = false;
            carryOutWindowCommands();
        }
    });
}

void ScriptedUserAgent::carryOutWindowCommands() {
    // Meets window expectations in order while the front ordinary window's title matches the front
    // one.
    while (!expectations_.empty() && expectations_.front().window_) {
        Window* window = frontOrdinaryWindow();
        if (window == nullptr || !expectations_.front().primary_.matches(window->title())) {
            return;  // tried again when a window shows
        }
        // Copied before popping, because commands may show prompts that consume the queue.
        const Expectation expectation = expectations_.front();
        expectations_.pop_front();
        PromptRecord record;
        record.description = "window " + detail::inQuotes(window->title());
        record.messageText = window->title();
        for (const auto& line : expectation.windowCommands_) {
            const std::string problem = performWindowCommand(*window, line);
            if (!problem.empty()) {
                std::string message = "cannot " + line;
                message += " in window " + detail::inQuotes(window->title());
                message += ": " + problem;
                fail(std::move(message));
                record.answer += "could not " + line + "; ";
                break;
            }
            record.answer += line + "; ";
            // A command may close or replace the front window, so it is looked up again; with none
            // left, the rest of the commands are skipped.
            window = frontOrdinaryWindow();
            if (window == nullptr) {
                break;
            }
        }
        if (record.answer.size() >= 2) {
            record.answer.resize(record.answer.size() - 2);
        }
        shown_.push_back(std::move(record));
        // A command that showed a prompt waits for it: the rest comes when it closes.
        if (!expectations_.empty() && !expectations_.front().window_) {
            return;
        }
    }
}

}  // namespace platform::ui
