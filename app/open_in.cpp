// "Open in": a folder or file handed to the application the person chose, by the workspace
// first and, when it cannot, by the application's own command line.

#include <string>
#include <vector>

#include "app/access/grant_keeper.h"
#include "app/app_delegate.h"
#include "app/script_runner_bridge.h"
#include "platform/log.h"
#include "platform/path.h"
#include "platform/task.h"
#include "platform/workspace.h"

namespace menuvia {
namespace {

constexpr const char* kOpenTool = "/usr/bin/open";

// Terminals that the workspace cannot hand a folder to: their program is started through the
// shell-script bridge with the arguments that open a window there.
std::optional<std::vector<std::string>> terminalArguments(const std::string& appName,
                                                          const std::string& file) {
    if (appName == "Tabby") {
        return std::vector<std::string>{"open", file};
    }
    if (appName == "Alacritty") {
        return std::vector<std::string>{"--working-directory", file};
    }
    return std::nullopt;
}

void openInTerminalThroughScript(const std::string& appName, std::vector<std::string> arguments) {
    const auto task = toolScriptTask();
    if (!task) {
        return;
    }
    const auto bundle = platform::Workspace::shared().fullPathForApplication(appName);
    if (!bundle) {
        platform::log::warning("open in {}: the application is not installed; nothing is run",
                               appName);
        return;
    }
    std::vector<std::string> words{*bundle + "/Contents/MacOS/" + appName};
    words.insert(words.end(), arguments.begin(), arguments.end());
    task->execute(doShellScriptEvent(detachedShellCommand(words)),
                  [](const std::optional<std::string>&) {});
}

void openWithApplication(const std::string& file, const std::string& appName) {
    auto& workspace = platform::Workspace::shared();
    if (workspace.openFile(file, appName)) {
        return;
    }
    if (auto arguments = terminalArguments(appName, file)) {
        openInTerminalThroughScript(appName, std::move(*arguments));
        return;
    }
    // The exit status says nothing the launch below would not: it follows in any case.
    (void)platform::runTask(kOpenTool, {"-a", appName, file});
    workspace.launchApplication(appName);
}

}  // namespace

void AppDelegate::openFile(const std::string& file, const std::string& path,
                           const std::string& appName) {
    // Both can come from an opened property-list file; a relative text or one beginning with
    // "-" would become an option of the open tool or of the terminal.
    if (!platform::path::isAbsolute(file) || !platform::path::isAbsolute(path)) {
        platform::log::warning("open in {}: \"{}\" in \"{}\" is no absolute path; nothing opened",
                               appName, file, path);
        return;
    }
    const std::string item = platform::path::standardized(file);
    sharedGrantKeeper->accessFilePath(platform::path::standardized(path), true,
                                      [&] { openWithApplication(item, appName); });
}

}  // namespace menuvia
