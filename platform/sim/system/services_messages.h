#pragma once

// The traffic of the Services between the processes of a session: a request directed to the
// provider's process, its answer directed back, and the announcement of a registered port. The
// ports and the processes that registered them are kept in the session's system state.

#include <string>

#include "platform/notify.h"

namespace platform::sim::services {

inline constexpr const char* kObject = "org.menuvia.system";
inline constexpr const char* kPerformMessage = "org.menuvia.services.perform";
inline constexpr const char* kAnswerMessage = "org.menuvia.services.answer";
inline constexpr const char* kRegisteredMessage = "org.menuvia.services.registered";

inline constexpr const char* kSessionKey = "session";
inline constexpr const char* kPortKey = "port";
inline constexpr const char* kMessageKey = "message";
inline constexpr const char* kUserDataKey = "userData";
inline constexpr const char* kPasteboardKey = "pasteboard";
inline constexpr const char* kRequestKey = "request";
inline constexpr const char* kReplyToKey = "replyTo";
inline constexpr const char* kErrorKey = "error";

// The system state's dictionary of ports and the pids that registered them.
inline constexpr const char* kPortsKey = "ServicePorts";

// The name of this process's session, which every message carries: processes of other sessions
// (parallel tests) may share the bus.
std::string sessionName();
bool fromThisSession(const Notification& message);

}  // namespace platform::sim::services
