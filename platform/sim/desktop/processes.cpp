#include "platform/sim/desktop/processes.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>

namespace platform::sim {

std::optional<std::int64_t> processStartTime(pid_t pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    if (!in) {
        return std::nullopt;
    }
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold spaces and parentheses; the fields start after the last ")".
    const auto close = line.rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(line.substr(close + 1));
    std::string state;
    fields >> state;
    if (state == "Z" || state == "X" || state == "x") {
        return std::nullopt;
    }
    // After the state come 18 fields before the start time (field 22 of the whole line).
    std::string skipped;
    for (int i = 0; i < 18; ++i) {
        fields >> skipped;
    }
    std::int64_t startTime = 0;
    if (!(fields >> startTime)) {
        return std::nullopt;
    }
    return startTime;
}

bool processIsAlive(std::int32_t pid, std::int64_t startTime) {
    if (startTime == 0) {
        return true;
    }
    const auto current = processStartTime(pid);
    return current && *current == startTime;
}

std::filesystem::path currentExecutablePath() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

}  // namespace platform::sim
