#pragma once

// Session buses for tests. Tests run side by side (ctest -j) on one machine, and the
// distributed centre hears everything posted on its bus, so each test that talks over a bus
// gets a dbus-daemon of its own.

#include <memory>
#include <optional>
#include <string>

#include "tests/platform/notify/child_process.h"

namespace menuvia::testing {

// Points this process, and the children it starts from now on, at a session bus address or
// at none, and starts a fresh platform session so the distributed centre connects anew.
// Undone (with another fresh session) when it goes.
class SessionBusOverride {
  public:
    explicit SessionBusOverride(const std::optional<std::string>& address);
    ~SessionBusOverride();
    SessionBusOverride(const SessionBusOverride&) = delete;
    SessionBusOverride& operator=(const SessionBusOverride&) = delete;

  private:
    std::optional<std::string> saved_;
};

// A private dbus-daemon for one test. When it cannot be started the test runs with no bus at
// all, never on a bus shared with other tests.
class PrivateSessionBus {
  public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool running() const { return failure_.empty(); }
    const std::string& failure() const { return failure_; }

  private:
    std::unique_ptr<ChildProcess> daemon_;
    std::unique_ptr<SessionBusOverride> override_;
    std::string failure_;
};

}  // namespace menuvia::testing
