#pragma once

// User script tasks: scripts the person put into the program's Application Scripts folder run
// outside the program's sandbox, and the program calls one of their handlers by sending the
// script an event. This is the only road from the system's code to a shell: a script handler
// may run its text argument with the shell ("do shell script"), so whoever builds that text
// quotes every word in it.
//
// The platform reads the small part of the script language such bridge scripts are written in:
// comment lines ("-- ..."), handlers ("on name(parameter, ...)" ... "end name") and, inside
// them, "do shell script <parameter>". A handler with nothing else in it does nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs_error.h"

namespace platform {

// 'abcd' as the platform's four-character codes are written.
constexpr std::uint32_t fourCharCode(std::string_view code) {
    std::uint32_t value = 0;
    for (const char c : code.substr(0, 4)) {
        value = (value << 8U) | static_cast<unsigned char>(c);
    }
    return value;
}

inline constexpr std::uint32_t kScriptEventClass = fourCharCode("ascr");
inline constexpr std::uint32_t kScriptSubroutineEventID = fourCharCode("psbr");

// An event that calls a handler of a script: its class and ID, the process it is addressed to
// (the current one), its return and transaction IDs, the handler's name ('snam') and the
// handler's arguments (the direct parameter, a list of texts).
struct ScriptEvent {
    std::uint32_t eventClass = 0;
    std::uint32_t eventID = 0;
    std::uint64_t targetProcess = 0;  // process serial number: high part, low part
    std::int16_t returnID = -1;       // generated
    std::int32_t transactionID = 0;   // any transaction
    std::string subroutineName;
    std::vector<std::string> arguments;
};

class UserScriptTask {
  public:
    // The task for a script in this program's Application Scripts folder; an error when the
    // file is missing, is not a regular file, or lies anywhere else.
    static fs::Result<std::shared_ptr<UserScriptTask>> make(const std::string& scriptPath);

    const std::string& scriptPath() const { return scriptPath_; }

    // Runs the handler the event names, away from the calling thread; the completion runs on
    // the main run loop with nothing, or with the reason the script could not run it.
    using Completion = std::function<void(const std::optional<std::string>& error)>;
    void execute(const ScriptEvent& event, Completion completion) const;

    explicit UserScriptTask(std::string scriptPath) : scriptPath_(std::move(scriptPath)) {}

  private:
    std::string scriptPath_;
};

}  // namespace platform
