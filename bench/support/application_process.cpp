/*
 * Starts the MenuviaPro program of a bundle with the answers script and plist document as
 * arguments and its standard streams on /dev/null, then returns its process id. One path forks and
 * takes on a given user and group before exec; the other spawns it as the current user. Both build
 * their argument vector through Command.
 */
#include "bench/support/application_process.h"

#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdlib>

#include <string>
#include <vector>

namespace menuvia::bench {

namespace {

// argv points into this object's own strings, so a copy would still point at the original's
// buffers; keep it where it was built until exec or spawn.
struct Command {
    std::string program;
    std::string option = "--answers";
    std::string script;
    std::string document;
    std::vector<char*> argv;

    Command(const std::filesystem::path& plist, const std::filesystem::path& answers,
            const std::filesystem::path& bundle)
        : program((bundle / "Contents/MacOS/MenuviaPro").string()),
          script(answers.string()),
          document(plist.string()) {
        argv = {program.data(), option.data(), script.data(), document.data(), nullptr};
    }
};

}  // namespace

std::filesystem::path builtBundle() {
    return MENUVIA_BUNDLE_DIR;
}

pid_t startMenuviaProAs(const std::filesystem::path& plist, const std::filesystem::path& answers,
                        uid_t user, gid_t group, const std::filesystem::path& bundle) {
    Command command(plist, answers, bundle);
    // The root's session bus is not the user's to reach.
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    const pid_t child = ::fork();
    // The parent gets the child's id, or -1 when fork failed.
    if (child != 0) {
        return child;
    }
    const int nothing = ::open("/dev/null", O_RDWR);
    for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        ::dup2(nothing, stream);
    }
    // Groups are dropped before setuid, since an unprivileged user could no longer change them;
    // any failure ends the child with 127 rather than running with the root's groups.
    if (::setgroups(0, nullptr) == 0 && ::setgid(group) == 0 && ::setuid(user) == 0) {
        ::execv(command.program.c_str(), command.argv.data());
    }
    ::_exit(127);
}

pid_t startMenuviaPro(const std::filesystem::path& plist, const std::filesystem::path& answers,
                      const std::filesystem::path& bundle) {
    Command command(plist, answers, bundle);
    auto& argv = command.argv;
    const std::string& program = command.program;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        posix_spawn_file_actions_addopen(&actions, stream, "/dev/null",
                                         stream == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    }
    pid_t child = 0;
    const int spawned =
        ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // A nonzero result from posix_spawn is reported as -1.
    return spawned == 0 ? child : -1;
}

}  // namespace menuvia::bench
