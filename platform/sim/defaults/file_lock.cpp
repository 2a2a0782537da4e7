/*
 * Takes an exclusive flock on a lock file, creating it with owner-only permissions when absent.
 * Any failure leaves locked_ false, with the system's error message in failure_.
 */
#include "platform/sim/defaults/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <system_error>

namespace platform::sim {

FileLock::FileLock(const std::filesystem::path& lockPath)
    : fd_(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (!fd_) {
        failure_ = "cannot open the lock file: " + std::system_category().message(errno);
        return;
    }
    int result = 0;
    // The wait for the lock can be cut short by a signal, so EINTR retries instead of reporting a
    // failure.
    do {
        result = ::flock(fd_.get(), LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        failure_ = "cannot lock: " + std::system_category().message(errno);
        return;
    }
    locked_ = true;
}

}  // namespace platform::sim
