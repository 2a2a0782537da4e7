/*
 * Builds the pieces the shell-script bridge needs: quoted command texts, the folder and task of
 * the bridge script and the event that calls its handler. When the folder or task cannot be had,
 * the failure is logged with the function name as prefix and nothing is returned.
 */
#include "app/script_runner_bridge.h"

#include "platform/bundle.h"
#include "platform/folders.h"
#include "platform/log.h"
#include "platform/path.h"

namespace menuvia {
namespace {

constexpr const char* kTaskFunction = "NSUserAppleScriptTask *toolScriptTask(void)";

}  // namespace

// Inside single quotes the shell takes every character as it is, so only a quote needs closing,
// escaping and reopening: it's becomes 'it'\''s.
std::string shellQuoted(std::string_view word) {
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

std::string detachedShellCommand(const std::vector<std::string>& words) {
    std::string command;
    for (const auto& word : words) {
        command += shellQuoted(word);
        command += ' ';
    }
    // The trailing ampersand puts the command in the background, so the shell returns without
    // waiting for it; with no words the text is just the redirection and the ampersand.
    command += ">/dev/null 2>&1 &";
    return command;
}

std::optional<std::string> applicationScriptsFolder() {
    auto folder =
        platform::folders::applicationScripts(platform::Bundle::main().bundleIdentifier());
    if (!folder) {
        platform::log::error("{} no Application Scripts folder error = {}", kTaskFunction,
                             folder.error().localizedDescription());
        return std::nullopt;
    }
    return *folder;
}

std::shared_ptr<platform::UserScriptTask> toolScriptTask() {
    const auto folder = applicationScriptsFolder();
    if (!folder) {
        return nullptr;
    }
    auto task = platform::UserScriptTask::make(
        platform::path::appendingComponent(*folder, kToolScriptName));
    if (!task) {
        platform::log::error("{} no AppleScript task error = {}", kTaskFunction,
                             task.error().localizedDescription());
        return nullptr;
    }
    return *task;
}

platform::ScriptEvent doShellScriptEvent(const std::string& command) {
    platform::ScriptEvent event;
    event.eventClass = platform::kScriptEventClass;
    event.eventID = platform::kScriptSubroutineEventID;
    event.targetProcess = 2;  // the current process: high part 0, low part kCurrentProcess
    // Return ID -1 asks for one generated automatically; transaction 0 means no transaction.
    event.returnID = -1;
    event.transactionID = 0;
    event.subroutineName = "doShellScript";
    event.arguments = {command};
    return event;
}

}  // namespace menuvia
