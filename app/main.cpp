#include "app/entry.h"
#include "platform/notify.h"
#include "platform/program.h"
#include "platform/ui/command_line.h"
#include "platform/ui/user_agent.h"

int main(int argc, char** argv) {
    // Read first: --help, --version and a mistyped option start nothing.
    const auto commandLine = platform::ui::parseCommandLine(
        argc, argv, "MenuviaPro",
        "Carries out file commands chosen in the file manager's menus or in its own pop-up menu.");
    platform::initializeProgram(argc, argv, "MenuviaPro");
    // Requests arrive over the bus, so the program is ready only once it is connected: the
    // connection is made while the stores and windows are set up, not after them.
    platform::DistributedNotificationCenter::shared().connectAhead();
    platform::ui::installDefaultUserAgent(commandLine.answers, commandLine.userAgent);
    if (commandLine.quitWhenDone) {
        platform::ui::quitWhenAnswerScriptIsDone();
    }
    return menuvia::applicationMain(commandLine.documents);
}
