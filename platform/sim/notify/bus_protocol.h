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

#include <cstdint>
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
};

}  // namespace platform::sim::bus
