/*
 * Reads the kernel's login-session id for a process from its /proc sessionid file, returning
 * nothing when that file cannot be opened or parsed.
 */
#include <fstream>
#include <string>

#include "platform/sim/notify/bus_protocol.h"

namespace platform::sim::bus {

std::optional<std::uint32_t> loginSessionOf(std::int32_t processId) {
    std::ifstream file("/proc/" + std::to_string(processId) + "/sessionid");
    std::uint32_t session = 0;
    if (!(file >> session)) {
        return std::nullopt;
    }
    return session;
}

}  // namespace platform::sim::bus
