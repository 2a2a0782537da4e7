/*
 * Runs a program under forkpty so that it sees a real terminal. Everything it prints is collected
 * into output_, and typed lines go to the same master descriptor. waitForExit and finish each reap
 * the child and set child_ to -1, so the destructor does not kill or wait a second time.
 */
#include "tests/app/support/pseudo_terminal.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace menuvia::testing {

PseudoTerminal::PseudoTerminal(const std::string& program,
                               const std::vector<std::string>& arguments) {
    // execv needs a null-terminated array of char pointers; the pointers refer into program and
    // arguments, which the forked child still holds when it calls exec.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // forkpty returns 0 in the child and the child's pid in the parent; on failure it returns -1,
    // so started() reports false.
    child_ = ::forkpty(&terminal_, nullptr, nullptr, nullptr);
    if (child_ == 0) {
        // The terminal decides who answers, as it does for a person.
        ::unsetenv("MENUVIA_USER_AGENT");
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
}

PseudoTerminal::~PseudoTerminal() {
    if (child_ > 0) {
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
    }
    if (terminal_ >= 0) {
        ::close(terminal_);
    }
}

int PseudoTerminal::readUntilAny(const std::vector<std::string>& texts,
                                 std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // The texts are checked against what is already collected before any read, so an earlier
        // match returns at once, and the lowest index wins when several are present.
        for (std::size_t index = 0; index < texts.size(); ++index) {
            if (output_.find(texts[index]) != std::string::npos) {
                return static_cast<int>(index);
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return -1;
        }
        pollfd wanted{terminal_, POLLIN, 0};
        // A poll timeout or interruption loops back, and the deadline check then decides whether
        // to give up.
        if (::poll(&wanted, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char buffer[1024];
        const ssize_t count = ::read(terminal_, buffer, sizeof buffer);
        // Zero or an error means the child's side of the terminal is closed.
        if (count <= 0) {
            return -1;
        }
        output_.append(buffer, static_cast<std::size_t>(count));
    }
}

bool PseudoTerminal::type(const std::string& line) {
    const std::string typed = line + "\n";
    return ::write(terminal_, typed.data(), typed.size()) == static_cast<ssize_t>(typed.size());
}

bool PseudoTerminal::endInput() {
    const char endOfFile = '\x04';
    return ::write(terminal_, &endOfFile, 1) == 1;
}

int PseudoTerminal::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(child_, &status, WNOHANG) == child_) {
            child_ = -1;
            // A death by signal gives -1, the same value as a timeout.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        // Drains the terminal so the program never blocks on a full one.
        readUntilAny({}, std::chrono::milliseconds(50));
    }
    return -1;
}

int PseudoTerminal::finish() {
    ::kill(child_, SIGTERM);
    int status = -1;
    ::waitpid(child_, &status, 0);
    child_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace menuvia::testing
