#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/log.h"
#include "platform/ui/cancelling_user_agent.h"
#include "platform/ui/script_file_user_agent.h"
#include "platform/ui/terminal_user_agent.h"
#include "platform/ui/user_agent.h"

namespace platform::ui {
namespace {

constexpr std::string_view kAnswersOption = "--answers";
constexpr std::string_view kAgentOption = "--user-agent";

// The value of "--name VALUE" or "--name=VALUE" (the last one given).
std::optional<std::string> optionValue(int argc, const char* const* argv, std::string_view name) {
    std::optional<std::string> value;
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        const std::string_view argument = argv[i];
        if (argument == name && i + 1 < argc && argv[i + 1] != nullptr) {
            value = argv[++i];
        } else if (argument.starts_with(name) && argument.size() > name.size() &&
                   argument[name.size()] == '=') {
            value = std::string(argument.substr(name.size() + 1));
        }
    }
    return value;
}

std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

std::shared_ptr<UserAgent> scriptAgent(const std::string& file) {
    std::string error;
    if (auto agent = ScriptFileUserAgent::load(file, &error)) {
        log::info("answering from the script {}", file);
        return agent;
    }
    log::error("cannot use the answer script: {}; everything will be cancelled", error);
    return std::make_shared<CancellingUserAgent>();
}

}  // namespace

std::shared_ptr<UserAgent> chooseDefaultUserAgent(int argc, const char* const* argv) {
    std::optional<std::string> answers = optionValue(argc, argv, kAnswersOption);
    if (!answers) {
        answers = environmentValue("MENUVIA_ANSWERS");
    }
    if (answers) {
        return scriptAgent(*answers);
    }
    std::optional<std::string> kind = optionValue(argc, argv, kAgentOption);
    if (!kind) {
        kind = environmentValue("MENUVIA_USER_AGENT");
    }
    if (kind == "terminal") {
        return TerminalUserAgent::create();
    }
    if (kind == "cancel") {
        return std::make_shared<CancellingUserAgent>();
    }
    if (kind) {
        log::warning("unknown user agent {}; choosing by the terminal", *kind);
    }
    if (::isatty(STDIN_FILENO) == 1) {
        return TerminalUserAgent::create();
    }
    return std::make_shared<CancellingUserAgent>();
}

void installDefaultUserAgent(int argc, const char* const* argv) {
    installUserAgent(chooseDefaultUserAgent(argc, argv));
}

}  // namespace platform::ui
