/*
 * Spawns a program with its output on a pipe, reads that output to end of file, then reaps the
 * child with wait4 to take its wall time, processor time and peak resident size. Reading before
 * waiting keeps a child that fills the pipe from blocking forever. Closing the parent's write end
 * first lets the read loop end once the child exits.
 */
#include "bench/digest/child_run.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

extern char** environ;

namespace menuvia::bench {
namespace {

// Reads until end of file or an error; a read error ends the text early without being reported.
std::string readAll(int fd) {
    std::string text;
    std::array<char, 4096> buffer{};
    ssize_t count = 0;
    while ((count = ::read(fd, buffer.data(), buffer.size())) > 0) {
        text.append(buffer.data(), static_cast<std::size_t>(count));
    }
    return text;
}

}  // namespace

ChildRun runChild(const std::vector<std::string>& arguments, ChildOutput kept) {
    ChildRun run;
    int pipeEnds[2];
    // An empty command or a failed pipe returns every field at its default, so succeeded stays
    // false.
    if (arguments.empty() || ::pipe(pipeEnds) != 0) {
        return run;
    }
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    if (kept == ChildOutput::StandardAndErrors) {
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    }
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    // posix_spawnp searches PATH for argv[0] and returns an error number rather than setting
    // errno.
    int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned == 0) {
        run.output = readAll(pipeEnds[0]);
    }
    ::close(pipeEnds[0]);
    if (spawned != 0) {
        return run;
    }
    int status = 0;
    struct rusage usage {};
    if (::wait4(child, &status, 0, &usage) != child) {
        return run;
    }
    run.elapsed = std::chrono::steady_clock::now() - start;
    // wait4 reports the reaped child's usage, so this is the program's peak and not the
    // benchmark's.
    run.peakResidentKiB = usage.ru_maxrss;
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    run.cpu = std::chrono::duration<double>(seconds(usage.ru_utime) + seconds(usage.ru_stime));
    // A nonzero exit or death by a signal counts as failure, though output and times are still
    // filled in.
    run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

}  // namespace menuvia::bench
