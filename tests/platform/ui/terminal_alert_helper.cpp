// A small program that shows one alert through the agent chosen for it, the way the
// application chooses its own, and prints the answer.

#include <cstdlib>
#include <iostream>

#include "platform/log.h"
#include "platform/runloop.h"
#include "platform/ui/alert.h"
#include "platform/ui/command_line.h"
#include "platform/ui/user_agent.h"

int main(int argc, char** argv) {
    using namespace platform::ui;
    const auto commandLine =
        parseCommandLine(argc, argv, "terminal_alert_helper", "shows one alert");
    platform::log::setProgramName("terminal_alert_helper");
    installDefaultUserAgent(commandLine.answers, commandLine.userAgent);
    // With HELPER_LOGS_WHILE_ASKING the program logs while the alert waits for its answer.
    if (std::getenv("HELPER_LOGS_WHILE_ASKING") != nullptr) {
        platform::RunLoop::main().postAfter(platform::Seconds(1.2), [] {
            platform::log::info("an ordinary line while asking");
            platform::log::warning("a warning while asking");
        });
    }
    Alert alert;
    alert.setMessageText("Warm reminder");
    alert.setInformativeText("Tabby requires AppleScript to be installed for normal use.");
    alert.setShowsSuppressionButton(true);
    alert.suppressionButton().setTitle("Don't remind me next time");
    alert.addButton("OK");
    alert.addButton("Cancel");
    const ModalResponse response = alert.runModal();
    std::cout << "\nanswer: " << response << " suppressed: " << alert.suppressionButton().isOn()
              << std::endl;
    return 0;
}
