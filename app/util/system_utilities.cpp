/*
 * Answers two system questions. The Finder extension check counts every system before 10.14 as
 * enabled and asks the platform otherwise. The sleep request walks the power manager's steps in
 * order (sleep enabled, master port, connection, sleep request), and the first failing step writes
 * a message to standard error and returns 1.
 */
#include "app/util/system_utilities.h"

#include <string>

#include "platform/power.h"
#include "platform/program.h"
#include "platform/system.h"

namespace menuvia {
namespace {

constexpr platform::system::OperatingSystemVersion kFirstSystemWithExtensionState{10, 14, 0};

// The messages name the power-management calls that failed, as the platform's own tools word
// them, so they can be looked up.
int sleepFailed(std::string_view message) {
    platform::writeStandardError(message);
    return 1;
}

// The code is written as a decimal number after the message, followed by a newline; the
// one-argument form writes its message as it is, so those messages carry their own newline.
int sleepFailed(std::string_view message, platform::power::ReturnCode code) {
    platform::writeStandardError(std::string(message) + ": " +
                                 std::to_string(static_cast<long>(code)) + "\n");
    return 1;
}

}  // namespace

bool isFinderExtensionEnabled() {
    if (!platform::system::isOperatingSystemAtLeast(kFirstSystemWithExtensionState)) {
        return true;
    }
    return platform::system::isFinderExtensionEnabled();
}

int sleepSystem() {
    if (!platform::power::isSleepEnabled()) {
        return sleepFailed("sleep mode is disabled\n");
    }
    platform::power::Port port = 0;
    if (const auto code = platform::power::masterPort(port); code != platform::power::kSuccess) {
        return sleepFailed("can't get mach master port", code);
    }
    const auto connection = platform::power::findPowerManagement(port);
    if (!connection) {
        return sleepFailed("IOPMFindPowerManagement failed\n");
    }
    if (const auto code = connection->requestSleep(); code != platform::power::kSuccess) {
        return sleepFailed("IOPMSleepSystem failed", code);
    }
    return 0;
}

}  // namespace menuvia
