#pragma once

// The shell-script bridge: "Tool.scpt" in the application's Application Scripts folder runs
// outside the sandbox, and its handler "doShellScript" runs one command text with the shell.
// Every word of such a text is quoted here, so a path reaches the program it names unchanged.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/user_script.h"

namespace menuvia {

inline constexpr const char* kToolScriptName = "Tool.scpt";

// The word wrapped in single quotes, each single quote in it written '\''.
std::string shellQuoted(std::string_view word);
// The words quoted and joined by spaces, then detached into the background with standard
// output and standard error discarded.
std::string detachedShellCommand(const std::vector<std::string>& words);

// The application's Application Scripts folder (made when missing); nothing when there is none.
std::optional<std::string> applicationScriptsFolder();
// The task of "Tool.scpt" in that folder; nothing (and a log line) without folder or script.
std::shared_ptr<platform::UserScriptTask> toolScriptTask();
// The call of the script's "doShellScript" handler with the command text.
platform::ScriptEvent doShellScriptEvent(const std::string& command);

}  // namespace menuvia
