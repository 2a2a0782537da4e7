// A small program that shows one alert through the agent chosen for it, the way the
// application chooses its own, and prints the answer.

#include <iostream>

#include "platform/ui/alert.h"
#include "platform/ui/command_line.h"
#include "platform/ui/user_agent.h"

int main(int argc, char** argv) {
    using namespace platform::ui;
    const auto commandLine =
        parseCommandLine(argc, argv, "terminal_alert_helper", "shows one alert");
    installDefaultUserAgent(commandLine.answers, commandLine.userAgent);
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
