/*
 * Starts a program with posix_spawn and reports how it ended. The child gets this process's
 * environment with the chosen variables replaced, standard input from a file or /dev/null, and
 * standard error sent to a temporary file. Standard output is inherited from this process.
 * mergedEnvironment builds the environment strings and pointersTo makes them into null-terminated
 * arrays. The string vectors must outlive the spawn call, because the arrays point into their
 * buffers. After the child exits, the error file is read into the result and then deleted.
 */
#include "tests/tools/say/tool_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "tests/support/temp_session.h"

extern char** environ;

namespace menuvia::testing {
namespace {

// A name is the text before the first '='. An inherited entry is dropped when its name is among
// the changes, and each change is appended afterwards, so every changed name appears exactly once.
std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string variable = *entry;
        if (changes.count(variable.substr(0, variable.find('='))) == 0) {
            merged.push_back(variable);
        }
    }
    for (const auto& [name, value] : changes) {
        merged.push_back(name + "=" + value);
    }
    return merged;
}

// The pointers go into each string's buffer and stay valid only while the vector is neither
// resized nor destroyed. The trailing nullptr ends the array, as posix_spawn requires.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ToolRun runTool(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& environment,
                const std::filesystem::path& stdinFile) {
    // argv[0] is the program path itself, followed by the caller's arguments.
    std::vector<std::string> argumentStrings{program.string()};
    argumentStrings.insert(argumentStrings.end(), arguments.begin(), arguments.end());
    auto environmentStrings = mergedEnvironment(environment);
    auto argv = pointersTo(argumentStrings);
    auto envp = pointersTo(environmentStrings);

    // The process id in the name keeps parallel test processes apart. Repeated calls in one
    // process reuse the same file, and O_TRUNC empties it each time.
    auto errorFile = std::filesystem::temp_directory_path() /
                     ("menuvia-tool-stderr-" + std::to_string(::getpid()));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(
        &actions, STDIN_FILENO, stdinFile.empty() ? "/dev/null" : stdinFile.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    int spawned =
        ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);

    ToolRun run;
    int status = 0;
    // exitStatus stays -1 when the spawn fails, when waitpid fails, or when the child ends by a
    // signal.
    if (spawned == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        run.exitStatus = WEXITSTATUS(status);
    }
    // The file is read even if the spawn failed, so the result always goes through the same path.
    run.standardError = readFile(errorFile);
    std::filesystem::remove(errorFile);
    return run;
}

}  // namespace menuvia::testing
