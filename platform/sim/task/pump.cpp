#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/sim/task/task_state.h"

namespace platform::sim {
namespace {

constexpr int kPollMilliseconds = 50;

// A child that stops reading its input must not end this process with SIGPIPE: the signal is
// blocked on this thread, writes fail with EPIPE instead, and a pending one is taken back.
class QuietBrokenPipes {
  public:
    QuietBrokenPipes() {
        sigemptyset(&pipeSignal_);
        sigaddset(&pipeSignal_, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipeSignal_, nullptr);
    }
    ~QuietBrokenPipes() {
        const timespec noWait{};
        while (::sigtimedwait(&pipeSignal_, nullptr, &noWait) > 0) {
        }
    }
    QuietBrokenPipes(const QuietBrokenPipes&) = delete;
    QuietBrokenPipes& operator=(const QuietBrokenPipes&) = delete;

  private:
    sigset_t pipeSignal_{};
};

void setNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Reads what is waiting; closes the stream at its end or on an error.
void readAvailable(UniqueFd& stream, std::string& into) {
    char buffer[8192];
    while (stream) {
        const ssize_t count = ::read(stream.get(), buffer, sizeof buffer);
        if (count > 0) {
            into.append(buffer, static_cast<std::size_t>(count));
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else if (count < 0 && errno == EAGAIN) {
            return;
        } else {
            stream.reset();
        }
    }
}

void writeAvailable(UniqueFd& stream, std::string& pending) {
    while (stream && !pending.empty()) {
        const ssize_t count = ::write(stream.get(), pending.data(), pending.size());
        if (count > 0) {
            pending.erase(0, static_cast<std::size_t>(count));
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else if (count < 0 && errno == EAGAIN) {
            return;
        } else {
            stream.reset();  // the child closed its input
        }
    }
    if (pending.empty()) {
        stream.reset();  // end of input
    }
}

}  // namespace

void pumpStreams(Task::State& state) {
    QuietBrokenPipes quiet;
    for (UniqueFd* stream : {&state.input, &state.output, &state.error}) {
        if (*stream) {
            setNonBlocking(stream->get());
        }
    }
    writeAvailable(state.input, state.pendingInput);
    while (state.input || state.output || state.error) {
        const bool ended = state.childEnded.load();
        pollfd watched[3] = {{state.input.get(), POLLOUT, 0},
                             {state.output.get(), POLLIN, 0},
                             {state.error.get(), POLLIN, 0}};
        const int ready = ::poll(watched, 3, ended ? 0 : kPollMilliseconds);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        writeAvailable(state.input, state.pendingInput);
        readAvailable(state.output, state.result.standardOutput);
        readAvailable(state.error, state.result.standardError);
        if (ended) {
            // Everything the child wrote before it ended has been read now.
            break;
        }
    }
    state.input.reset();
    state.output.reset();
    state.error.reset();
}

}  // namespace platform::sim
