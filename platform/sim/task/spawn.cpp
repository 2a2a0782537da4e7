/*
 * Starts a tool as a child process with posix_spawn. The program is checked first, and spawn file
 * actions connect pipes or /dev/null to its standard streams. The child gets default signal
 * handlers and an empty signal mask, and this process's environment with the inherited-sandbox
 * variable rewritten. On any failure launchError holds the reason, a log line is written and no
 * child exists. On success the parent's pipe ends move into the state and a pump thread moves the
 * streams.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

#include "platform/log.h"
#include "platform/sandbox.h"
#include "platform/sim/task/task_state.h"

namespace platform::sim {
namespace {

// Turns a failed sim::makePipe into a launch message built from errno, so errno must still hold
// the pipe call's error when it is read here.
bool makePipe(Pipe& pipe, std::string& failure) {
    if (!sim::makePipe(pipe)) {
        failure = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// The spawn attributes and file actions, released when done.
class SpawnSetup {
  public:
    SpawnSetup() {
        ::posix_spawn_file_actions_init(&actions_);
        ::posix_spawnattr_init(&attributes_);
        // The child starts with every signal at its default and none blocked, whatever this
        // process set for its own threads.
        sigset_t all;
        sigset_t none;
        sigfillset(&all);
        sigemptyset(&none);
        ::posix_spawnattr_setsigdefault(&attributes_, &all);
        ::posix_spawnattr_setsigmask(&attributes_, &none);
        ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    ~SpawnSetup() {
        ::posix_spawn_file_actions_destroy(&actions_);
        ::posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    void connect(int fd, int target) { ::posix_spawn_file_actions_adddup2(&actions_, fd, target); }
    void openNull(int target, int flags) {
        ::posix_spawn_file_actions_addopen(&actions_, target, "/dev/null", flags, 0);
    }
    // The change of folder is a nonstandard spawn action that runs in the child, so this process's
    // own current folder is left as it is.
    void changeDirectory(const std::filesystem::path& folder) {
        ::posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str());
    }

    int spawn(pid_t& pid, const std::filesystem::path& program, char* const* argv,
              char* const* environment) {
        return ::posix_spawn(&pid, program.c_str(), &actions_, &attributes_, argv, environment);
    }

  private:
    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attributes_{};
};

// Why the program cannot be run, or empty when it looks runnable.
std::string checkProgram(const std::filesystem::path& program) {
    // The error codes are not examined: a path whose existence cannot be determined counts as
    // absent, and access tests execute permission with this process's real user and group ids.
    std::error_code error;
    if (!std::filesystem::exists(program, error)) {
        return "no such tool";
    }
    if (std::filesystem::is_directory(program, error)) {
        return "it is a folder, not a program";
    }
    if (::access(program.c_str(), X_OK) != 0) {
        return std::string("not executable: ") + std::strerror(errno);
    }
    return {};
}

// Standard input is a pipe only when input text is given, otherwise /dev/null, so the tool never
// reads this process's input. Output and error are piped together or not at all, and when not
// captured the child keeps this process's streams. pendingInput holds the text until the pump
// writes it.
bool connectStreams(Task::State& state, SpawnSetup& setup, const TaskOptions& options,
                    Pipe pipes[3], std::string& failure) {
    if (options.standardInput) {
        if (!makePipe(pipes[0], failure)) {
            return false;
        }
        setup.connect(pipes[0].read.get(), STDIN_FILENO);
        state.pendingInput = *options.standardInput;
    } else {
        setup.openNull(STDIN_FILENO, O_RDONLY);
    }
    if (options.captureOutput) {
        if (!makePipe(pipes[1], failure) || !makePipe(pipes[2], failure)) {
            return false;
        }
        setup.connect(pipes[1].write.get(), STDOUT_FILENO);
        setup.connect(pipes[2].write.get(), STDERR_FILENO);
    }
    return true;
}

// This process's environment for the child, carrying this process's sandbox (children inherit
// it) and never one handed down to this process that it did not enter.
std::vector<std::string> childEnvironment() {
    // Every entry beginning with the variable's name and '=' is dropped. One is added back only
    // when sandboxForChildren gives a value, so with no sandbox here the child gets no such
    // variable even if this process was handed one.
    const std::string prefix = std::string(kInheritedSandboxVariable) + "=";
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::string_view(*entry).rfind(prefix, 0) != 0) {
            entries.emplace_back(*entry);
        }
    }
    if (auto sandbox = sandboxForChildren()) {
        entries.push_back(prefix + *sandbox);
    }
    return entries;
}

// The pointers point into strings, which must therefore outlive the result and not be resized
// while it is used; the trailing null ends the list, as posix_spawn requires of argv and the
// environment.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (auto& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

void spawnTask(Task::State& state, const std::filesystem::path& program,
               const std::vector<std::string>& arguments, const TaskOptions& options) {
    auto& result = state.result;
    if (auto problem = checkProgram(program); !problem.empty()) {
        result.launchError = program.string() + ": " + problem;
        log::error("cannot run {}", result.launchError);
        return;
    }
    SpawnSetup setup;
    Pipe pipes[3];
    if (!connectStreams(state, setup, options, pipes, result.launchError)) {
        log::error("cannot run {}: {}", program.string(), result.launchError);
        return;
    }
    if (options.currentDirectory) {
        setup.changeDirectory(*options.currentDirectory);
    }

    std::string programName = program.string();
    // argv[0] is the resolved program path, followed by the caller's arguments in order.
    std::vector<std::string> storage = arguments;
    storage.insert(storage.begin(), programName);
    std::vector<char*> argv = pointersTo(storage);
    std::vector<std::string> environmentStorage = childEnvironment();
    std::vector<char*> environment = pointersTo(environmentStorage);

    // posix_spawn returns its error number rather than setting errno; pid goes back to 0 because
    // reap skips a pid of 0 or below.
    if (const int error = setup.spawn(state.pid, program, argv.data(), environment.data());
        error != 0) {
        state.pid = 0;
        result.launchError = program.string() + ": " + std::strerror(error);
        log::error("cannot run {}", result.launchError);
        return;
    }
    result.launched = true;
    // The state takes only the parent's ends; the ends handed to the child stay in the local pipes
    // array.
    state.input = std::move(pipes[0].write);
    state.output = std::move(pipes[1].read);
    state.error = std::move(pipes[2].read);
    if (state.input || state.output || state.error) {
        // The thread holds state by reference, so the state must outlive it; both the destructor
        // and finish join it before the state can go.
        state.pump = std::thread([&state] { pumpStreams(state); });
    }
}

}  // namespace platform::sim
