#pragma once

// How a benchmark knows MenuviaPro is ready: the line it logs once its start is over and it
// listens for requests.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace menuvia::bench {

inline constexpr const char* kReadyLine = "listening for requests from the Finder extension";

// Whether MenuviaPro's log file says so within the patience given.
inline bool waitUntilListening(const std::filesystem::path& log,
                               std::chrono::steady_clock::duration patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(log);
        std::string line;
        while (std::getline(in, line)) {
            if (line.find("MenuviaPro[") != std::string::npos &&
                line.find(kReadyLine) != std::string::npos) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace menuvia::bench
