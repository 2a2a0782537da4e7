/*
 * Starts osascript on an AppleScript text without waiting and logs when the launch fails; the
 * script's own output is not read.
 */
#include "app/util/script_runner.h"

#include "platform/log.h"
#include "platform/task.h"

namespace menuvia {
namespace {

constexpr const char* kScriptTool = "/usr/bin/osascript";

}  // namespace

void runOsascript(const std::string& script) {
    platform::log::info("-----{}", script);
    const auto task = platform::Task::launch(kScriptTool, {"-e", script});
    if (!task || !task->launched()) {
        platform::log::error("{} could not be started", kScriptTool);
    }
}

}  // namespace menuvia
