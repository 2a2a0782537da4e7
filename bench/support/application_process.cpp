#include "bench/support/application_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace menuvia::bench {

pid_t startMenuviaPro(const std::filesystem::path& plist, const std::filesystem::path& answers) {
    const std::string program = std::string(MENUVIA_BUNDLE_DIR) + "/Contents/MacOS/MenuviaPro";
    std::string option = "--answers";
    const std::string script = answers.string();
    const std::string document = plist.string();
    std::vector<char*> argv{const_cast<char*>(program.c_str()), option.data(),
                            const_cast<char*>(script.c_str()), const_cast<char*>(document.c_str()),
                            nullptr};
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
    return spawned == 0 ? child : -1;
}

}  // namespace menuvia::bench
