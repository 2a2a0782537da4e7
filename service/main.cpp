// MenuviaService: the services program that MenuviaPro starts. It offers its Services until
// MenuviaPro tells it to exit with "ExitService" as it terminates, until MenuviaPro's process is
// gone without saying so, or until it is asked to stop from outside.

#include <memory>
#include <string>

#include "platform/bundle.h"
#include "platform/log.h"
#include "platform/notify.h"
#include "platform/program.h"
#include "platform/runloop.h"
#include "platform/services.h"
#include "platform/termination_signals.h"
#include "platform/ui/command_line.h"
#include "service/host_watch.h"
#include "service/services_provider.h"

namespace {

constexpr const char* kExitServiceNotification = "ExitService";
constexpr platform::Seconds kHostLookInterval{0.5};
constexpr platform::Seconds kHostGrace{3};

}  // namespace

int main(int argc, char** argv) {
    platform::ui::parseEmptyCommandLine(
        argc, argv, "MenuviaService",
        "Offers MenuviaPro's Services to the session; MenuviaPro starts and ends it.");
    platform::initializeProgram(argc, argv, "MenuviaService");
    // Both plug-in names start this one program; a second start while it runs only leaves.
    if (!platform::services::claimSoleProvider(platform::Bundle::main().bundleIdentifier())) {
        platform::log::info("already running; this instance leaves");
        return 0;
    }
    auto& loop = platform::RunLoop::main();
    menuvia::service::registerServicesProvider(
        std::make_shared<menuvia::service::VXServicesProvider>());
    platform::DistributedNotificationCenter::shared().addObserver(
        kExitServiceNotification, std::nullopt, [&loop](const platform::Notification& received) {
            if (received.name == kExitServiceNotification) {
                platform::log::info("told to exit");
                loop.stop();
            }
        });
    platform::handleTerminationSignals([&loop] { loop.stop(); });
    // Requests and the word to exit both come over the session bus: a program started without
    // one could serve nothing and would never be told to end.
    if (!platform::DistributedNotificationCenter::shared().connectedToBus()) {
        platform::log::info("no session bus: nothing can reach this program; it leaves");
        return 0;
    }

    const auto host = menuvia::service::hostApplicationIdentifier();
    if (!host) {
        platform::log::info("not inside an application's plug-ins; no application to watch");
    }
    menuvia::service::HostWatch watch(host.value_or(""), kHostLookInterval, kHostGrace,
                                      [&loop] { loop.stop(); });
    watch.start();
    platform::log::info("running");
    loop.run();
    return 0;
}
