// User script tasks: the scripts run outside the sandbox, so this reads them and starts their
// shell directly, not through the sandboxed file layer.

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "platform/bundle.h"
#include "platform/folders.h"
#include "platform/log.h"
#include "platform/path.h"
#include "platform/runloop.h"
#include "platform/sandbox.h"
#include "platform/sim/user_script/script_text.h"
#include "platform/task.h"
#include "platform/user_script.h"

namespace platform {
namespace {

constexpr const char* kShell = "/bin/sh";
// The shell runs through env, so that env can unset the inherited sandbox variable before the
// command starts.
constexpr const char* kEnvironmentTool = "/usr/bin/env";
// Verb used in every error that make returns, together with the path it was given.
constexpr const char* kVerb = "run as a user script";

// Reads the whole file as raw bytes; it returns nullopt only when the file cannot be opened.
std::optional<std::string> readScript(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Why the event cannot call a handler of the script, or nothing.
std::optional<std::string> eventRefusal(const ScriptEvent& event,
                                        const sim::user_script::ParsedScript& script) {
    // The checks go in order: event kind, handler name, then argument count. The first one that
    // fails gives the reason returned.
    if (event.eventClass != kScriptEventClass || event.eventID != kScriptSubroutineEventID) {
        return "the event is no handler call";
    }
    const auto* handler = script.handler(event.subroutineName);
    if (handler == nullptr) {
        return "the script has no handler " + event.subroutineName;
    }
    // Arguments pair with parameters by position, so the counts must match exactly; runHandler
    // relies on this when it indexes the arguments.
    if (handler->parameters.size() != event.arguments.size()) {
        return "the handler " + handler->name + " takes " +
               std::to_string(handler->parameters.size()) + " arguments";
    }
    return std::nullopt;
}

// Runs the handler's statements: each hands one argument, as it stands, to the shell.
std::optional<std::string> runHandler(const sim::user_script::Handler& handler,
                                      const std::vector<std::string>& arguments) {
    for (const auto& statement : handler.body) {
        std::size_t index = 0;
        // parseScript accepts a statement only when its text equals one of the handler's
        // parameters, so this search stops inside the list. That parameter's position picks the
        // argument.
        while (handler.parameters[index] != statement.shellTextParameter) {
            ++index;
        }
        // The script runs outside the program's sandbox: its shell does not inherit it.
        const auto result = runTask(
            kEnvironmentTool, {"-u", kInheritedSandboxVariable, kShell, "-c", arguments[index]});
        // Statements run one after another and the first failure stops the handler; commands that
        // already ran are not undone.
        if (!result.launched) {
            return "the shell could not be started: " + result.launchError;
        }
        if (!result.succeeded()) {
            return "the shell command ended with status " + std::to_string(result.exitStatus);
        }
    }
    return std::nullopt;
}

std::optional<std::string> runScript(const std::string& scriptPath, const ScriptEvent& event) {
    // The script is read and parsed anew for every event, so edits to the file take effect on the
    // next call.
    const auto text = readScript(scriptPath);
    if (!text) {
        return "the script " + scriptPath + " cannot be read";
    }
    const auto parsed = sim::user_script::parseScript(*text);
    if (!parsed.script) {
        return "the script " + scriptPath + " is not understood: " + parsed.error;
    }
    if (auto refusal = eventRefusal(event, *parsed.script)) {
        return refusal;
    }
    // eventRefusal has already found this handler, so this lookup does not return null.
    return runHandler(*parsed.script->handler(event.subroutineName), event.arguments);
}

}  // namespace

fs::Result<std::shared_ptr<UserScriptTask>> UserScriptTask::make(const std::string& scriptPath) {
    // Scripts must live in this application's scripts folder, looked up by the bundle identifier;
    // when that lookup fails, its error is returned.
    const auto folder = folders::applicationScripts(Bundle::main().bundleIdentifier());
    if (!folder) {
        return folder.error();
    }
    const auto path = path::standardized(scriptPath);
    // The standardized path must lie inside the folder and must not be the folder itself; a
    // relative path is refused before any file lookup.
    if (!path::isAbsolute(scriptPath) || !path::isInside(path, *folder) || path == *folder) {
        return fs::makeError(fs::ErrorCode::NotPermitted, EPERM, scriptPath, kVerb);
    }
    struct stat status {};
    // lstat does not follow a symbolic link, so a link is refused by the regular-file test below
    // even when it points to a regular file.
    if (::lstat(path.c_str(), &status) != 0) {
        return fs::errorFromErrno(errno, scriptPath, kVerb);
    }
    if (!S_ISREG(status.st_mode)) {
        return fs::makeError(fs::ErrorCode::InvalidArgument, EINVAL, scriptPath, kVerb);
    }
    return std::make_shared<UserScriptTask>(path);
}

void UserScriptTask::execute(const ScriptEvent& event, Completion completion) const {
    // Captures the path, the event and the completion by value, so the work does not depend on
    // this task object staying alive.
    dispatchGlobal([path = scriptPath_, event, completion = std::move(completion)] {
        auto error = runScript(path, event);
        if (error) {
            log::warning("user script {}: {}", path, *error);
        }
        // The completion runs on the main run loop with the error, or with nullopt on success; a
        // failure is also logged before that.
        RunLoop::main().post([completion, error = std::move(error)] {
            if (completion) {
                completion(error);
            }
        });
    });
}

}  // namespace platform
