#pragma once

// A child process of a test whose standard output and error come back as lines.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace menuvia::testing {

class ChildProcess {
  public:
    using Environment = std::map<std::string, std::optional<std::string>>;

    // Runs program (a path, or a name looked up in PATH) with arguments. Environment entries
    // mapped to nullopt are removed from the child's environment, the others set. Throws
    // std::runtime_error when the program cannot be started.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const Environment& environment = {});
    ~ChildProcess();  // terminates the child if it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    // The next line, or nullopt when the child closed its output or time ran out.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Reads lines until one starts with prefix; returns it.
    std::optional<std::string> waitForLine(const std::string& prefix,
                                           std::chrono::milliseconds timeout);
    // Waits for the child to exit (killing it after timeout) and returns every line it wrote
    // that was not read yet.
    std::vector<std::string> finish(std::chrono::milliseconds timeout);
    // The exit status once finish() saw the child exit by itself, else -1.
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
