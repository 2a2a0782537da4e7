#pragma once

// Power management: putting the machine to sleep. A program finds the kernel's master port,
// connects to the power manager through it and asks for sleep; each step answers with a result
// code (kSuccess or the reason it failed), which callers report as the platform prints them.
//
// In the simulated session, sleep runs on the session: the machine "sleeps" by telling every
// running application that it will sleep (the workspace's will-sleep notification) and counting
// the sleep. Whether sleep is enabled, and a failure at any step, are settings of the session
// (platform/system_control.h).

#include <cstdint>
#include <optional>

namespace platform::power {

using ReturnCode = std::int32_t;
inline constexpr ReturnCode kSuccess = 0;
// The step failed for a reason it does not name.
inline constexpr ReturnCode kGeneralFailure = 5;
// The system refused: sleep is disabled, or the caller may not ask for it.
inline constexpr ReturnCode kNotPermitted = 1;
// The argument names nothing this step knows.
inline constexpr ReturnCode kBadArgument = 4;

// Whether the machine may sleep at all.
bool isSleepEnabled();

using Port = std::uint32_t;

// The kernel's master port; kSuccess and the port, or why there is none.
ReturnCode masterPort(Port& port);

// A connection to the power manager.
class PowerConnection {
  public:
    // Asks the system to sleep now. kSuccess once every running application has been told; the
    // refusal's code otherwise (kNotPermitted while sleep is disabled).
    ReturnCode requestSleep() const;

  private:
    friend std::optional<PowerConnection> findPowerManagement(Port port);
    PowerConnection() = default;
};

// A connection through a port masterPort gave; nothing when the power manager cannot be
// reached.
std::optional<PowerConnection> findPowerManagement(Port port);

}  // namespace platform::power
