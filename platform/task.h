#pragma once

// Tasks: running a command-line tool as a child process with an argument vector. No shell ever
// sees the arguments, so spaces, quotes, "$", "|" or newlines in a path reach the tool as they
// are. The platform's tool paths ("/usr/bin/open", "/usr/bin/sips", "/usr/bin/iconutil",
// "/usr/bin/say", "/bin/mv", "/bin/rm") are the stand-ins in the tools folder; other paths are
// run as given. A child inherits the sandbox of a sandboxed parent (platform/sandbox.h).

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct TaskOptions {
    // Collect the tool's standard output and standard error; otherwise both go where this
    // process's go.
    bool captureOutput = false;
    // Bytes written to the tool's standard input (then closed). Without them the tool reads
    // from /dev/null.
    std::optional<std::string> standardInput;
    // The folder the tool starts in; this process's current folder when absent.
    std::optional<std::filesystem::path> currentDirectory;
};

struct TaskResult {
    bool launched = false;  // false: the tool could not be started (see launchError)
    std::string launchError;
    int exitStatus = -1;  // the exit code when the tool exited; -1 otherwise
    int signal = 0;       // the signal that ended the tool, 0 when it exited
    std::string standardOutput;
    std::string standardError;

    bool succeeded() const { return launched && signal == 0 && exitStatus == 0; }
};

// A running tool. Destroying a Task that was not waited for lets the tool run on, even past the
// end of this process; it is reaped in the background. The end of the session (platform/
// session.h) ends such a tool still running: SIGTERM, then SIGKILL after a short grace.
class Task {
  public:
    // Starts the tool. launchPath goes through the tool-path map first.
    static std::unique_ptr<Task> launch(std::string_view launchPath,
                                        const std::vector<std::string>& arguments,
                                        const TaskOptions& options = {});
    ~Task();
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    bool launched() const;
    pid_t processIdentifier() const;  // 0 when it did not start
    bool isRunning();
    // Blocks until the tool has ended and returns how it ended (with its output when captured).
    const TaskResult& waitUntilExit();
    void terminate();  // sends SIGTERM

    struct State;

  private:
    explicit Task(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// Runs a tool and waits until it has ended.
TaskResult runTask(std::string_view launchPath, const std::vector<std::string>& arguments,
                   const TaskOptions& options = {});

// One tool run of a batch.
struct TaskRequest {
    std::string launchPath;
    std::vector<std::string> arguments;
};

// Runs independent tools side by side, at most processorCount() at a time (platform/runloop.h),
// started in the order given, and returns how each ended, in that order. Once one has failed, no
// further one is started: those left out come back with launched false and launchError
// "not started". Each tool inherits the sandbox as runTask's do.
std::vector<TaskResult> runTasksSideBySide(const std::vector<TaskRequest>& requests,
                                           const TaskOptions& options = {});

// The program that stands for a platform tool path: the stand-ins live in the tools folder
// ($MENUVIA_TOOLS_DIR, else "tools" beside the main bundle, else the build's tools folder);
// any other path is returned unchanged.
std::filesystem::path resolveToolPath(std::string_view launchPath);
std::filesystem::path toolsFolder();

}  // namespace platform
