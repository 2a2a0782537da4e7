#pragma once

// Starts the notification test peer as a child process and reads what it reports.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace menuvia::testing {

class PeerProcess {
  public:
    // Runs the peer with arguments; environment entries mapped to nullopt are removed from
    // the child's environment, others set. Standard output and error both come back as lines.
    explicit PeerProcess(const std::vector<std::string>& arguments,
                         const std::map<std::string, std::optional<std::string>>& environment = {});
    ~PeerProcess();  // kills the peer if it still runs
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    pid_t pid() const { return pid_; }

    // The next line, or nullopt when the peer closed its output or time ran out.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Reads lines until one starts with prefix; returns it.
    std::optional<std::string> waitForLine(const std::string& prefix,
                                           std::chrono::milliseconds timeout);
    // Waits for the peer to exit (killing it after timeout) and returns every line it wrote
    // that was not read yet.
    std::vector<std::string> finish(std::chrono::milliseconds timeout);
    // The exit status once finish() saw the peer exit by itself, else -1.
    int exitStatus() const { return exitStatus_; }

  private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::string buffered_;
    bool closed_ = false;
    bool reaped_ = false;
    int exitStatus_ = -1;
};

}  // namespace menuvia::testing
