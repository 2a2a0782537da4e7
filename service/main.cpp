// MenuviaService: the services program that MenuviaPro starts. It runs until MenuviaPro tells it
// to exit with "ExitService" as it terminates, or until it is asked to stop from outside.

#include "platform/log.h"
#include "platform/notify.h"
#include "platform/program.h"
#include "platform/runloop.h"
#include "platform/termination_signals.h"

int main(int argc, char** argv) {
    platform::initializeProgram(argc, argv, "MenuviaService");
    auto& loop = platform::RunLoop::main();
    platform::DistributedNotificationCenter::shared().addObserver(
        "ExitService", std::nullopt, [&loop](const platform::Notification&) {
            platform::log::info("told to exit");
            loop.stop();
        });
    platform::handleTerminationSignals([&loop] { loop.stop(); });
    platform::log::info("running");
    loop.run();
    return 0;
}
