#pragma once

// Ending a program cleanly when it is asked to stop from outside (SIGTERM, SIGINT, SIGHUP):
// the handler runs on the main run loop, where the program can terminate as it normally would.

#include <functional>

namespace platform {

void handleTerminationSignals(std::function<void()> handler);

}  // namespace platform
