#pragma once

// The journal of the machine, when one runs: entries sent to its socket in its native form
// (fields PRIORITY, SYSLOG_IDENTIFIER, SYSLOG_PID, MESSAGE), so a message may hold any byte.
// Without a journal (no socket there) nothing is sent and nothing waits.

#include <string_view>

namespace platform::log::detail {

// syslog priorities: 3 error, 4 warning.
void sendToJournal(int priority, std::string_view program, std::string_view message);

}  // namespace platform::log::detail
