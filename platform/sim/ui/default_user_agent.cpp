/*
 * Picks who answers the program's prompts: an answer script from the flag or the environment comes
 * first, then an agent kind from the flag or the environment, then the terminal if standard input
 * is one, else cancelling. It also installs the chosen agent and can set a repeating timer that
 * quits the program once the script and the work it started are done.
 */
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/log.h"
#include "platform/runloop.h"
#include "platform/ui/application.h"
#include "platform/ui/cancelling_user_agent.h"
#include "platform/ui/script_file_user_agent.h"
#include "platform/ui/scripted_user_agent.h"
#include "platform/ui/terminal_user_agent.h"
#include "platform/ui/user_agent.h"

namespace platform::ui {
namespace {

// The period, in seconds, of the repeating done check.
constexpr Seconds kDoneCheckInterval{0.1};

std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and one set to an empty value both count as absent.
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

std::shared_ptr<UserAgent> scriptAgent(const std::string& file) {
    std::string error;
    // A script that fails to load still leaves the program running, with every prompt cancelled.
    if (auto agent = ScriptFileUserAgent::load(file, &error)) {
        log::info("answering from the script {}", file);
        return agent;
    }
    log::error("cannot use the answer script: {}; everything will be cancelled", error);
    return std::make_shared<CancellingUserAgent>();
}

}  // namespace

std::shared_ptr<UserAgent> chooseDefaultUserAgent(const std::optional<std::string>& answersFile,
                                                  const std::optional<std::string>& agentKind) {
    // The flag beats the environment, and an answers file from either beats any agent kind.
    std::optional<std::string> answers = answersFile;
    if (!answers) {
        answers = environmentValue("MENUVIA_ANSWERS");
    }
    if (answers) {
        return scriptAgent(*answers);
    }
    std::optional<std::string> kind = agentKind;
    if (!kind) {
        kind = environmentValue("MENUVIA_USER_AGENT");
    }
    // Comparing an empty optional with a string gives false, so no kind falls through to the later
    // checks.
    if (kind == "terminal") {
        return TerminalUserAgent::create();
    }
    if (kind == "cancel") {
        return std::make_shared<CancellingUserAgent>();
    }
    // A kind from the environment is not limited to the two names the command line accepts.
    if (kind) {
        log::warning("unknown user agent {}; choosing by the terminal", *kind);
    }
    // isatty returns 1 only when standard input is a terminal.
    if (::isatty(STDIN_FILENO) == 1) {
        return TerminalUserAgent::create();
    }
    return std::make_shared<CancellingUserAgent>();
}

void quitWhenAnswerScriptIsDone() {
    // A weak pointer keeps the timer from holding the agent alive; once the agent is gone, lock
    // fails and every later tick returns at once.
    const std::weak_ptr<ScriptedUserAgent> script =
        std::dynamic_pointer_cast<ScriptedUserAgent>(currentUserAgent());
    if (script.expired()) {
        log::warning("--quit-when-done: no answer script is used; the program runs on");
        return;
    }
    // Checked as the loop turns rather than when the last line is answered: what that answer
    // starts (a command on the global queue, a delayed reminder) is part of the run.
    RunLoop::main().scheduleTimer(kDoneCheckInterval, true, [script] {
        const auto agent = script.lock();
        // Quits only when every script line is met, the loop has nothing pending, the global queue
        // is idle and no termination has happened yet; the isTerminated test keeps later ticks
        // from calling terminate again.
        if (!agent || !agent->unmet().empty() || RunLoop::main().hasPendingWork() ||
            !globalQueueIsIdle() || Application::shared().isTerminated()) {
            return;
        }
        log::info("the answer script is done and so is its work; quitting");
        Application::shared().terminate();
    });
}

void installDefaultUserAgent(const std::optional<std::string>& answersFile,
                             const std::optional<std::string>& kind) {
    installUserAgent(chooseDefaultUserAgent(answersFile, kind));
}

}  // namespace platform::ui
