#include "log_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace platform::log::detail {
namespace {

// Logs name the files people work on: only their owner may read them.
constexpr mode_t kFileMode = 0600;
constexpr auto kFolderPermissions = std::filesystem::perms::owner_all;

void writeWhole(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        // An interrupted write is tried again; any other failure drops the rest of the line.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

LogFile::~LogFile() {
    close();
}

void LogFile::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    // Cleared so that append's path comparison reopens after a close.
    path_.clear();
}

bool LogFile::openAt(const std::filesystem::path& path) {
    close();
    std::error_code error;
    const auto folder = path.parent_path();
    // Only a missing folder is made and limited to its owner; an existing one keeps its
    // permissions.
    if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
        std::filesystem::create_directories(folder, error);
        std::filesystem::permissions(folder, kFolderPermissions,
                                     std::filesystem::perm_options::replace, error);
    }
    // O_APPEND puts each write at the end even while other processes write the same file.
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, kFileMode);
    if (fd_ < 0) {
        return false;
    }
    path_ = path;
    return true;
}

bool LogFile::renamedAway() const {
    struct stat named {};
    struct stat open {};
    // A descriptor that cannot be examined counts as renamed away, so the file is reopened.
    if (::fstat(fd_, &open) != 0) {
        return true;
    }
    return ::stat(path_.c_str(), &named) != 0 || named.st_ino != open.st_ino ||
           named.st_dev != open.st_dev;
}

std::uintmax_t LogFile::size() const {
    struct stat status {};
    return ::fstat(fd_, &status) == 0 ? static_cast<std::uintmax_t>(status.st_size) : 0;
}

void LogFile::rotateFor(std::size_t incoming) {
    const std::string lockPath = path_.string() + ".lock";
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, kFileMode);
    if (lock < 0) {
        return;
    }
    if (::flock(lock, LOCK_EX) == 0) {
        // Another process may have rotated while this one waited for the lock.
        const auto path = path_;
        if (renamedAway()) {
            openAt(path);
        } else if (size() > 0 && size() + incoming > cap_) {
            const std::string kept = path.string() + ".1";
            if (::rename(path.c_str(), kept.c_str()) == 0) {
                openAt(path);
            }
        }
        ::flock(lock, LOCK_UN);
    }
    ::close(lock);
}

void LogFile::append(const std::filesystem::path& path, std::string_view line) {
    if ((fd_ < 0 || path != path_ || renamedAway()) && !openAt(path)) {
        return;
    }
    if (size() + line.size() > cap_) {
        rotateFor(line.size());
        if (fd_ < 0) {
            return;
        }
    }
    writeWhole(fd_, line);
}

}  // namespace platform::log::detail
