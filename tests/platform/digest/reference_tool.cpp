#include "tests/platform/digest/reference_tool.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <vector>

extern char** environ;

namespace menuvia::testing {
namespace {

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

std::optional<std::string> referenceDigest(const std::string& tool,
                                           const std::filesystem::path& file) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::string fileArgument = file.string();
    std::vector<char*> argv{const_cast<char*>(tool.c_str()), const_cast<char*>("--"),
                            fileArgument.data(), nullptr};
    pid_t child = 0;
    int spawned = ::posix_spawnp(&child, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    std::string output = spawned == 0 ? readAll(pipeEnds[0]) : std::string();
    ::close(pipeEnds[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    // "<hex>  <name>": the digest is the first word; a name with a newline or backslash makes the
    // tool escape the line, marked by a leading backslash.
    auto start = output.starts_with('\\') ? std::size_t{1} : std::size_t{0};
    return output.substr(start, output.find(' ') - start);
}

}  // namespace menuvia::testing
