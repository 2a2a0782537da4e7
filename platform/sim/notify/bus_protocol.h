#pragma once

// How distributed notifications travel on the session bus: one broadcast signal that every
// process of the session listens to.
//
//   path       /org/menuvia/DistributedNotifications
//   interface  org.menuvia.DistributedNotifications
//   member     Posted
//   arguments  name (s), object (s), user information (ay: a binary property list, empty for
//              none), options (u), sender process id (i), target process id (i: 0 for every
//              process)
//
// Every process owns the bus name "org.menuvia.p<process id>". After a notification directed
// to one process, the sender pings that name and waits (briefly) for the answer: the receiver
// answers only after it has taken the notification and asked the bus who sent it, so a sender
// that exits right after posting is still there to be asked about.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/value.h"

namespace platform::sim::bus {

inline constexpr const char* kObjectPath = "/org/menuvia/DistributedNotifications";
inline constexpr const char* kInterface = "org.menuvia.DistributedNotifications";
inline constexpr const char* kMember = "Posted";

// A notification as it travels.
struct WireNotification {
    std::string name;
    std::string object;
    Data userInfo;  // binary property list; empty for none
    std::uint32_t options = 0;
    std::int32_t senderProcess = 0;
    std::int32_t targetProcess = 0;  // 0: every process

    // Who sent it, as the bus vouches for it, filled in on receipt (never read from the
    // message); nothing when the bus could not say.
    std::optional<std::int32_t> busSenderProcess = std::nullopt;
    std::optional<std::uint32_t> busSenderUser = std::nullopt;
    std::optional<std::uint32_t> busSenderLoginSession = std::nullopt;
};

// The kernel's login (audit) session of a process; nothing where the system keeps none or the
// process is gone.
std::optional<std::uint32_t> loginSessionOf(std::int32_t processId);

// The bus name a process owns, so that others can reach it.
inline std::string processBusName(std::int32_t processId) {
    return "org.menuvia.p" + std::to_string(processId);
}

}  // namespace platform::sim::bus
