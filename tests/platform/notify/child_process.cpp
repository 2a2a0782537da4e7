/*
 * Starts a test's child program through posix_spawnp with stdout and stderr both sent into one
 * pipe, and reads that pipe back as lines. readLine keeps whatever follows the last newline in
 * buffered_ and hands out one complete line per call. waitForLine and finish are built on
 * readLine. finish is the step that reaps the child and sets reaped_, so the destructor only has
 * to terminate and wait for a child nobody finished.
 */
#include "tests/platform/notify/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace menuvia::testing {
namespace {

// Copies the parent's environ, leaving out every name listed in changes, then appends the changes
// that hold a value. For example, {"DBUS_SESSION_BUS_ADDRESS": nullopt} only removes that
// variable, and {"X": "1"} replaces any inherited X with X=1.
std::vector<std::string> childEnvironment(
    const std::map<std::string, std::optional<std::string>>& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const std::string name = text.substr(0, text.find('='));
        if (changes.count(name) == 0) {
            result.push_back(text);
        }
    }
    for (const auto& [name, value] : changes) {
        if (value) {
            result.push_back(name + "=" + *value);
        }
    }
    return result;
}

// The result points into strings, so strings must outlive it and stay unresized. The trailing
// nullptr is the terminator that argv and envp arrays need.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    result.reserve(strings.size() + 1);
    for (auto& each : strings) {
        result.push_back(each.data());
    }
    result.push_back(nullptr);
    return result;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const Environment& environment) {
    int pipeEnds[2];
    // O_CLOEXEC keeps both pipe ends out of the child's other descriptors. The dup2 copies onto
    // stdout and stderr do not carry that flag, so only those two survive the exec.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot create a pipe for " + program);
    }
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto envp = childEnvironment(environment);
    auto argvPointers = pointers(argv);
    auto envpPointers = pointers(envp);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    const int failed = ::posix_spawnp(&pid_, program.c_str(), &actions, nullptr,
                                      argvPointers.data(), envpPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    output_ = pipeEnds[0];
    if (failed != 0) {
        ::close(output_);
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(failed));
    }
}

ChildProcess::~ChildProcess() {
    if (!reaped_ && pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    ::close(output_);
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
    const auto limit = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Complete lines already buffered are returned before anything else, even after the pipe
        // closed. With buffered_ "a\nb", this returns "a" and keeps "b".
        const auto newline = buffered_.find('\n');
        if (newline != std::string::npos) {
            std::string line = buffered_.substr(0, newline);
            buffered_.erase(0, newline + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            limit - std::chrono::steady_clock::now());
        // Every pass recomputes the time left against one fixed deadline, so repeated partial
        // reads cannot stretch the wait.
        if (closed_ || left.count() <= 0) {
            return std::nullopt;
        }
        pollfd fd{output_, POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char chunk[4096];
        const auto got = ::read(output_, chunk, sizeof chunk);
        // End of file, or a failed read, marks the output closed; later calls then only drain
        // buffered_.
        if (got <= 0) {
            closed_ = true;
        } else {
            buffered_.append(chunk, static_cast<std::size_t>(got));
        }
    }
}

std::optional<std::string> ChildProcess::waitForLine(const std::string& prefix,
                                                     std::chrono::milliseconds timeout) {
    const auto limit = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            limit - std::chrono::steady_clock::now());
        // All lines share one deadline, and lines without the prefix are dropped.
        auto line = readLine(left);
        if (!line || line->rfind(prefix, 0) == 0) {
            return line;
        }
    }
}

std::vector<std::string> ChildProcess::finish(std::chrono::milliseconds timeout) {
    std::vector<std::string> lines;
    // Each readLine gets the full timeout again, so the loop runs until the output closes or goes
    // quiet for that long.
    while (auto line = readLine(timeout)) {
        lines.push_back(*line);
    }
    if (!closed_) {
        ::kill(pid_, SIGKILL);  // it outstayed the timeout
    }
    int status = 0;
    // exitStatus_ is set only on a normal exit; a child ended by a signal, including the SIGKILL
    // above, leaves it at -1.
    if (::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status)) {
        exitStatus_ = WEXITSTATUS(status);
    }
    reaped_ = true;
    // A last line written without a newline is still returned.
    if (!buffered_.empty()) {
        lines.push_back(buffered_);
        buffered_.clear();
    }
    return lines;
}

}  // namespace menuvia::testing
