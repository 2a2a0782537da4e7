/*
 * Starts a program fully detached through a double fork. The child calls setsid, forks the
 * program, sends the grandchild's pid over one pipe and exits at once, so the caller reaps the
 * child and the program no longer has it as parent. The grandchild resets signals, sends its
 * standard streams to /dev/null and calls execve; if that fails, it writes errno into a second
 * pipe. The caller reads both pipes: a valid pid with no errno means the program started.
 */
#include "platform/sim/desktop/launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/sim/value/unique_fd.h"

namespace platform::sim {
namespace {

// Only async-signal-safe calls from here until exec: the caller may have other threads.
[[noreturn]] void runProgram(const char* path, char* const* argv, int statusFd) {
    // The program starts with every signal at its default and none blocked, whatever the
    // launching thread had set for itself.
    struct sigaction defaults {};
    // Putting every signal back to its default undoes handlers and ignored signals inherited from
    // the caller; sigaction just fails for signals that cannot be changed.
    defaults.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) {
        ::sigaction(signal, &defaults, nullptr);
    }
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const int null = ::open("/dev/null", O_RDWR);
    // If /dev/null cannot be opened, the caller's streams are kept.
    if (null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
    }
    ::execve(path, argv, environ);
    // errno is copied before the write so the write cannot change the value that gets sent.
    const int error = errno;
    [[maybe_unused]] auto written = ::write(statusFd, &error, sizeof error);
    ::_exit(127);
}

[[noreturn]] void detachAndRun(const char* path, char* const* argv, int pidFd, int statusFd) {
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
        runProgram(path, argv, statusFd);
    }
    // A failed fork sends -1, which the caller rejects because it tests launched <= 0.
    [[maybe_unused]] auto written = ::write(pidFd, &grandchild, sizeof grandchild);
    ::_exit(grandchild < 0 ? 1 : 0);
}

template <typename T>
bool readValue(int fd, T& value) {
    // Only reads interrupted by a signal are retried; any short or failed read counts as no value.
    ssize_t got = 0;
    do {
        got = ::read(fd, &value, sizeof value);
    } while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(sizeof value);
}

}  // namespace

LaunchResult launchDetached(const std::string& executable,
                            const std::vector<std::string>& arguments) {
    // argv[0] is the executable path itself, followed by the arguments and a null terminator; the
    // pointers point into strings, which stays alive across the fork.
    std::vector<std::string> strings{executable};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(strings.size() + 1);
    for (auto& text : strings) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    Pipe pidPipe;
    Pipe statusPipe;
    // If either pipe fails, the launch ends with errno's message and pid 0.
    if (!makePipe(pidPipe) || !makePipe(statusPipe)) {
        return {0, std::system_category().message(errno)};
    }
    const pid_t child = ::fork();
    if (child < 0) {
        return {0, std::system_category().message(errno)};
    }
    if (child == 0) {
        detachAndRun(executable.c_str(), argv.data(), pidPipe.write.get(), statusPipe.write.get());
    }
    // The parent closes its write ends so the reads below can end instead of waiting on a writer
    // in this process.
    pidPipe.write.reset();
    statusPipe.write.reset();
    int childStatus = 0;
    // The intermediate child exits right after sending the pid, so this wait is short and leaves
    // no zombie.
    while (::waitpid(child, &childStatus, 0) < 0 && errno == EINTR) {
    }
    pid_t launched = 0;
    if (!readValue(pidPipe.read.get(), launched) || launched <= 0) {
        return {0, "the program could not be started"};
    }
    int execError = 0;
    // A full errno value means execve failed; a short read is taken as a started program.
    if (readValue(statusPipe.read.get(), execError)) {
        return {0, std::system_category().message(execError)};
    }
    // Only the grandchild's pid is returned, and the caller is not its parent.
    return {launched, {}};
}

}  // namespace platform::sim
