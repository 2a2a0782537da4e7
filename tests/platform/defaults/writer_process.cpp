/*
 * Starts the writer helper as a child process with posix_spawn and reaps it. The constructor
 * records the child's pid, or -1 when spawning fails. wait blocks until the child ends and returns
 * its exit code, kill sends SIGKILL and then waits, and the destructor kills a child that is still
 * recorded, so none outlives the object.
 */
#include "tests/platform/defaults/writer_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace menuvia::testing {

WriterProcess::WriterProcess(const std::vector<std::string>& arguments) {
    // The first entry is both the program path handed to posix_spawn and the child's own argv[0];
    // the caller's arguments follow it.
    std::vector<std::string> all{MENUVIA_DEFAULTS_WRITER};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(all.size() + 1);
    // The char pointers point into the strings of all, which stays alive until posix_spawn
    // returns; exec wants a null-terminated array, hence the final nullptr.
    for (std::string& argument : all) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
    }
}

WriterProcess::~WriterProcess() {
    if (pid_ > 0) {
        kill();
    }
}

int WriterProcess::wait() {
    int status = 0;
    pid_t result = 0;
    do {
        result = ::waitpid(pid_, &status, 0);
    } while (result < 0 && errno == EINTR);
    // The pid is forgotten whatever waitpid returned, so the destructor does not try to reap the
    // same child again.
    pid_ = -1;
    // Only a normal exit yields its code; a death by signal, such as the SIGKILL from kill, gives
    // -1.
    return result > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void WriterProcess::kill() {
    ::kill(pid_, SIGKILL);
    wait();
}

}  // namespace menuvia::testing
