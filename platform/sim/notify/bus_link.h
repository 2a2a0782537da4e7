#pragma once

// One process's connection to the session bus for distributed notifications. A thread of its
// own reads the bus, so incoming notifications arrive even while the main thread is busy;
// the receiver is called on that thread and hands them on. The connection itself lives in the
// bus module (bus_connection.h), loaded with the first link.

#include <functional>
#include <memory>
#include <string>

#include "platform/sim/notify/bus_protocol.h"

namespace platform::sim::bus {

class Connection;

// How the session bus library reports that no bus listens at its default address.
inline constexpr const char* kNoBusAtDefaultAddress =
    "[org.freedesktop.DBus.Error.FileNotFound] Failed to open bus (No such file or directory)";

class Link {
  public:
    // Called on the link's thread for every notification another connection sent.
    using Receiver = std::function<void(WireNotification)>;

    // Connects to the session bus and starts listening. Throws std::runtime_error when there is
    // no bus to reach or the bus module cannot be loaded.
    explicit Link(Receiver receiver);
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // Sends a notification and flushes it to the bus, so a process that exits right after
    // posting does not lose it. A notification directed to one process returns once that
    // process has taken it (or could not be reached within a short limit), so the receiver can
    // still ask the bus who sent it. Returns false (after logging once) when the bus is lost.
    bool send(const WireNotification& notification);

    bool usable() const;

  private:
    std::unique_ptr<Connection> connection_;
};

}  // namespace platform::sim::bus
