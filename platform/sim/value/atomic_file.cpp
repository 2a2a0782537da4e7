/*
 * Replaces files atomically and reads files whole. writeFileAtomically creates a fresh temporary
 * beside the target, exclusively and with a lock. It then copies the old permissions, writes the
 * bytes, optionally fsyncs, renames the temporary over the target and optionally fsyncs the
 * folder. Any failure before the rename is done unlinks the temporary. readWholeFile opens a path
 * and hands the descriptor to readAll, which loops over read until end of file.
 */
#include "platform/sim/value/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/sim/value/temporary_sibling.h"

namespace platform::sim {
namespace {

std::string errorText(int error) {
    return std::system_category().message(error);
}

// A new file next to path that nobody else has opened.
UniqueFd createTemporary(const std::filesystem::path& path, std::filesystem::path& created,
                         std::string& failure) {
    // O_EXCL fails with EEXIST when the name is taken, so each clash tries a fresh name, up to 100
    // times; any other error ends the loop at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        created = temporarySibling(path);
        const int fd = ::open(created.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // Held until the descriptor closes, so a later writer can tell a file being
            // written from one whose writer died.
            ::flock(fd, LOCK_EX | LOCK_NB);
            return UniqueFd(fd);
        }
        if (errno != EEXIST) {
            failure = "cannot create a temporary file: " + errorText(errno);
            return {};
        }
    }
    failure = "cannot create a temporary file: too many name clashes";
    return {};
}

bool writeAll(int fd, const Data& bytes, std::string& failure) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        // write may take fewer bytes than asked for. The loop resumes after the last byte written
        // and retries when a signal interrupts the call.
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            failure = "cannot write: " + errorText(errno);
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

void keepPermissionsOf(const std::filesystem::path& path, int fd) {
    struct stat existing {};
    // Copies the existing file's permission bits, setuid, setgid and sticky included (mask 07777).
    // When no file exists at path, the temporary keeps the mode given to open, 0666 less the
    // umask.
    if (::stat(path.c_str(), &existing) == 0) {
        ::fchmod(fd, existing.st_mode & 07777);
    }
}

// Makes the rename itself durable; a failure here loses nothing already visible.
void syncFolder(const std::filesystem::path& folder) {
    const UniqueFd fd(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) {
        ::fsync(fd.get());
    }
}

bool fillAndPublish(const std::filesystem::path& path, const std::filesystem::path& temporary,
                    int fd, const Data& bytes, Durability durability, std::string& failure) {
    // Permissions are set before any byte is written and the rename comes last, so the file at
    // path is only ever the old file or the finished new one.
    keepPermissionsOf(path, fd);
    if (!writeAll(fd, bytes, failure)) {
        return false;
    }
    // With FlushToDisk the data reaches the disk before the rename makes it visible at path.
    if (durability == Durability::FlushToDisk && ::fsync(fd) != 0) {
        failure = "cannot flush to disk: " + errorText(errno);
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        failure = "cannot replace the file: " + errorText(errno);
        return false;
    }
    return true;
}

}  // namespace

bool writeFileAtomically(const std::filesystem::path& path, const Data& bytes, std::string& failure,
                         UniqueFd* keepOpen, Durability durability) {
    const std::filesystem::path folder = path.parent_path();
    // A path with no folder part means the current folder. A failure to create the folder is
    // ignored here and shows up later as the error from open.
    if (!folder.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
    }
    std::filesystem::path temporary;
    UniqueFd fd = createTemporary(path, temporary, failure);
    if (!fd) {
        return false;
    }
    // Any failure, rename included, removes the temporary, so no stray file is left beside path.
    if (!fillAndPublish(path, temporary, fd.get(), bytes, durability, failure)) {
        ::unlink(temporary.c_str());
        return false;
    }
    if (durability == Durability::FlushToDisk) {
        syncFolder(folder);
    }
    // A kept descriptor still holds the exclusive lock taken at creation; otherwise fd closes here
    // and the lock is released.
    if (keepOpen != nullptr) {
        *keepOpen = std::move(fd);
    }
    return true;
}

std::optional<Data> readAll(int fd, std::string& failure) {
    Data bytes;
    // A store runs to tens of megabytes: growing the buffer step by step would copy it again
    // and again.
    struct stat status {};
    // Only a regular file of known, non-zero size gets its buffer reserved up front; pipes and
    // empty files grow the buffer as they are read.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(status.st_size) + 1);
    }
    std::uint8_t buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            failure = "cannot read: " + errorText(errno);
            return std::nullopt;
        }
        // A read of zero bytes is end of file. Reading begins at the descriptor's current offset,
        // not at its start.
        if (n == 0) {
            return bytes;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
}

std::optional<Data> readWholeFile(const std::filesystem::path& path, std::string& failure) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        // A missing file gets a short message of its own, apart from other open errors.
        failure = errno == ENOENT ? "no such file" : "cannot open: " + errorText(errno);
        return std::nullopt;
    }
    return readAll(fd.get(), failure);
}

}  // namespace platform::sim
