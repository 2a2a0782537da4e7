#pragma once

// What the bus module (a shared module of its own, linked with the bus library and loaded by
// bus_link.cpp on the first connection) gives the process: one connection to the session bus.
// The bus library brings the systemd library and its compression and cryptography libraries
// with it; loading them only when a process first posts or observes keeps them out of every
// start that never does, such as the tools' and most of `open`'s.

#include <functional>
#include <string>

#include "platform/sim/notify/bus_protocol.h"

namespace platform::sim::bus {

class Connection {
  public:
    virtual ~Connection() = default;
    // As Link::send and Link::usable.
    virtual bool send(const WireNotification& notification) = 0;
    virtual bool usable() const = 0;
};

struct ConnectionHooks {
    // Called on the connection's own thread for every notification another connection sent.
    std::function<void(WireNotification)> receiver;
    // Where the connection's warnings go: the process's log.
    std::function<void(const std::string& message)> warn;
};

// The module's one entry point, extern "C" so that it is found by this name: a new connection,
// or null with the reason in `error` when there is no bus to reach.
using ConnectFunction = Connection* (*)(const ConnectionHooks& hooks, std::string& error);
inline constexpr const char* kConnectSymbol = "menuvia_bus_connect";
inline constexpr const char* kModuleFileName = "libmenuvia-bus.so";

}  // namespace platform::sim::bus
