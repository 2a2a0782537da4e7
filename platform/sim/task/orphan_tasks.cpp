#include "platform/sim/task/orphan_tasks.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <list>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/log.h"
#include "platform/session.h"
#include "platform/sim/task/task_state.h"

namespace platform::sim {
namespace {

// How long a tool has to end after SIGTERM at the end of its session before it is killed: the
// session's end must not wait on a tool that never ends.
constexpr std::chrono::seconds kTerminationGrace{2};

// Blocks until the child has ended without collecting it, so its process id stays taken (and
// safe to signal) until the collector takes it under the lock.
void waitForEnd(pid_t pid) {
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 &&
           errno == EINTR) {
    }
}

class OrphanTasks {
  public:
    void adopt(std::unique_ptr<Task::State> state) {
        std::list<Orphan> finished;
        {
            std::lock_guard lock(mutex_);
            takeFinished(finished);
            if (ownerPid_ == 0) {
                ownerPid_ = ::getpid();
                std::atexit([] { orphanTasks().releaseAtExit(); });
            }
            Orphan& orphan = orphans_.emplace_back();
            orphan.state = std::move(state);
            orphan.collector = std::thread([this, &orphan] { collect(orphan); });
            if (released_) {
                orphan.collector.detach();  // the process is ending: nobody would join it
            }
        }
        joinAll(finished);
    }

    // The session's tools end with it: SIGTERM, SIGKILL for those still running after the
    // grace, then every collector is joined.
    void endSession() {
        std::list<Orphan> ending;
        {
            std::unique_lock lock(mutex_);
            if (signalRunning(SIGTERM) > 0 &&
                !collected_.wait_for(lock, kTerminationGrace, [this] { return allCollected(); })) {
                const std::size_t killed = signalRunning(SIGKILL);
                lock.unlock();
                log::warning("{} tool(s) ignored the end of the session and were killed", killed);
                lock.lock();
            }
            ending.swap(orphans_);
        }
        joinAll(ending);
    }

    static OrphanTasks& orphanTasks() {
        // Never destroyed: collectors and the exit handler reach it until the very end.
        static auto* instance = [] {
            auto* made = new OrphanTasks;
            onSessionEnd([made] { made->endSession(); });
            return made;
        }();
        return *instance;
    }

  private:
    struct Orphan {
        std::unique_ptr<Task::State> state;
        std::thread collector;
        bool done = false;
    };

    void collect(Orphan& orphan) {
        waitForEnd(orphan.state->pid);
        {
            std::lock_guard lock(mutex_);
            orphan.state->reap(true);
        }
        orphan.state->finish();  // the last output of a captured tool
        std::lock_guard lock(mutex_);
        orphan.done = true;
        collected_.notify_all();
    }

    // Signals every tool not collected yet; their process ids are still theirs under the lock.
    std::size_t signalRunning(int signal) {
        std::size_t count = 0;
        for (Orphan& orphan : orphans_) {
            if (!orphan.state->reaped) {
                ::kill(orphan.state->pid, signal);
                ++count;
            }
        }
        return count;
    }

    bool allCollected() const {
        return std::all_of(orphans_.begin(), orphans_.end(),
                           [](const Orphan& orphan) { return orphan.done; });
    }

    void takeFinished(std::list<Orphan>& into) {
        for (auto it = orphans_.begin(); it != orphans_.end();) {
            auto next = std::next(it);
            if (it->done) {
                into.splice(into.end(), orphans_, it);
            }
            it = next;
        }
    }

    static void joinAll(std::list<Orphan>& orphans) {
        for (Orphan& orphan : orphans) {
            if (orphan.collector.joinable()) {
                orphan.collector.join();
            }
        }
    }

    // A tool outlives the process that started it: the collectors that are done are joined,
    // those still waiting are left to the exit.
    void releaseAtExit() {
        std::list<Orphan> finished;
        std::lock_guard lock(mutex_);
        if (::getpid() != ownerPid_) {
            return;  // a forked child: the collectors are not its threads
        }
        released_ = true;
        takeFinished(finished);
        joinAll(finished);
        for (Orphan& orphan : orphans_) {
            if (orphan.collector.joinable()) {
                orphan.collector.detach();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable collected_;
    std::list<Orphan> orphans_;
    pid_t ownerPid_ = 0;
    bool released_ = false;  // by the exit handler
};

}  // namespace

void adoptOrphanTask(std::unique_ptr<Task::State> state) {
    OrphanTasks::orphanTasks().adopt(std::move(state));
}

}  // namespace platform::sim
