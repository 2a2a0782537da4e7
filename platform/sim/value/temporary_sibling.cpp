/*
 * Names temporary files beside a target and clears away those whose writer died. temporarySibling
 * builds each name from the writer's pid, a per-process counter and clock ticks.
 * removeAbandonedTemporaries lists the target's folder, and temporaryWriter reads the pid back out
 * of each matching name. removeIfAbandoned then deletes a file only once it holds the file's lock
 * and the pid answers as gone.
 */
#include "platform/sim/value/temporary_sibling.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/log.h"
#include "platform/sim/value/unique_fd.h"

namespace platform::sim {
namespace {

constexpr std::string_view kTemporarySuffix = ".tmp";

std::string temporaryPrefix(const std::filesystem::path& path) {
    return "." + path.filename().string() + ".";
}

// The writer's process id when name is one of path's temporary siblings.
std::optional<pid_t> temporaryWriter(const std::string& name, const std::string& prefix) {
    if (name.size() <= prefix.size() + kTemporarySuffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(kTemporarySuffix)) {
        return std::nullopt;
    }
    const std::string_view middle(name.data() + prefix.size(),
                                  name.size() - prefix.size() - kTemporarySuffix.size());
    int fields = 1;
    for (const char c : middle) {
        if (c == '.') {
            ++fields;
        } else if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    // For prefix ".b.plist." and name ".b.plist.4242.7.123456.tmp", middle is "4242.7.123456",
    // which has three fields and pidText "4242". Nine digits at most cannot overflow a 32-bit
    // pid_t.
    const auto pidText = middle.substr(0, middle.find('.'));
    if (fields != 3 || pidText.empty() || pidText.size() > 9) {
        return std::nullopt;
    }
    pid_t pid = 0;
    for (const char c : pidText) {
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

bool processIsGone(pid_t pid) {
    // Signal 0 only probes. Just ESRCH counts as gone, so EPERM reads as alive and pid 0 never
    // qualifies.
    return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Removes the file when nobody holds it locked and its writer is gone; a live writer holds the
// lock from just after creating it, and its process id covers the moment in between.
void removeIfAbandoned(const std::filesystem::path& file, pid_t writer) {
    // O_NONBLOCK keeps open from waiting on a FIFO of that name. The lock is held through the
    // unlink and released when fd closes on return.
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!fd || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || !processIsGone(writer)) {
        return;
    }
    if (::unlink(file.c_str()) == 0) {
        log::info("removed {}, left by a writer that is gone", file.string());
    }
}

}  // namespace

std::filesystem::path temporarySibling(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    // ticks % 1000000 keeps the last six digits of the clock count, and the counter separates
    // names made within one process.
    return path.parent_path() / fmt::format("{}{}.{}.{}{}", temporaryPrefix(path), ::getpid(),
                                            counter.fetch_add(1), ticks % 1000000,
                                            kTemporarySuffix);
}

void removeAbandonedTemporaries(const std::filesystem::path& path) {
    // With no folder part the current directory is listed. A listing error ends the sweep quietly
    // instead of throwing.
    const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    const std::string prefix = temporaryPrefix(path);
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (const auto writer = temporaryWriter(name, prefix)) {
            removeIfAbandoned(it->path(), *writer);
        }
    }
}

}  // namespace platform::sim
