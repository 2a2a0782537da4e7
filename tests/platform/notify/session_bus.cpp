#include "tests/platform/notify/session_bus.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "platform/session.h"

namespace menuvia::testing {
namespace {

constexpr const char* kAddressVariable = "DBUS_SESSION_BUS_ADDRESS";

void pointAt(const std::optional<std::string>& address) {
    platform::endSession();  // nothing of the session still reads the old address
    if (address) {
        ::setenv(kAddressVariable, address->c_str(), 1);
    } else {
        ::unsetenv(kAddressVariable);
    }
    platform::resetSession();
}

}  // namespace

SessionBusOverride::SessionBusOverride(const std::optional<std::string>& address) {
    if (const char* current = std::getenv(kAddressVariable)) {
        saved_ = current;
    }
    pointAt(address);
}

SessionBusOverride::~SessionBusOverride() {
    pointAt(saved_);
}

PrivateSessionBus::PrivateSessionBus() {
    try {
        daemon_ = std::make_unique<ChildProcess>(
            "dbus-daemon",
            std::vector<std::string>{"--session", "--nofork", "--nopidfile", "--print-address=1"});
        // Warnings on standard error may come first; the address is the line that names one.
        auto address = daemon_->waitForLine("unix:", std::chrono::seconds(30));
        if (!address) {
            failure_ = "dbus-daemon printed no address";
        } else {
            override_ = std::make_unique<SessionBusOverride>(*address);
        }
    } catch (const std::exception& error) {
        failure_ = error.what();
    }
    if (!override_) {
        override_ = std::make_unique<SessionBusOverride>(std::nullopt);
    }
}

PrivateSessionBus::~PrivateSessionBus() {
    override_.reset();  // leave the bus before it goes away
    daemon_.reset();
}

}  // namespace menuvia::testing
