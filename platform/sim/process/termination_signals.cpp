#include "platform/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <mutex>
#include <thread>

#include "platform/log.h"
#include "platform/runloop.h"

namespace platform {
namespace {

// The signal handler may only write to a pipe; a watcher thread turns the byte into a block on
// the main run loop.
int signalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int signal) {
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

std::function<void()>& terminationHandler() {
    static std::function<void()> handler;
    return handler;
}

void watchSignals() {
    unsigned char byte = 0;
    while (::read(signalPipe[0], &byte, 1) == 1) {
        log::info("received signal {}, terminating", static_cast<int>(byte));
        RunLoop::main().post([] {
            if (terminationHandler()) {
                terminationHandler()();
            }
        });
    }
}

}  // namespace

void handleTerminationSignals(std::function<void()> handler) {
    static std::once_flag installed;
    RunLoop::main();  // the main loop belongs to the calling (main) thread
    terminationHandler() = std::move(handler);
    std::call_once(installed, [] {
        if (::pipe2(signalPipe, O_CLOEXEC) != 0) {
            log::error("cannot watch termination signals: no pipe");
            return;
        }
        std::thread(watchSignals).detach();
        struct sigaction action {};
        action.sa_handler = onTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int signal : std::array{SIGTERM, SIGINT, SIGHUP}) {
            ::sigaction(signal, &action, nullptr);
        }
    });
}

}  // namespace platform
