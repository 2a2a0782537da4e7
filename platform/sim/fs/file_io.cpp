/*
 * Reads and writes whole files, and offers FileReader for reading in pieces. Every read starts in
 * openForReading, which checks the path for read access and opens a regular file through what the
 * check holds. readFile drains that descriptor at once, while FileReader takes ownership of it and
 * closes it when destroyed. Writes check the path for write access without following a final link,
 * then pass the bytes to writeAtomically.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/fs.h"
#include "platform/sim/fs/posix.h"
#include "platform/sim/fs/sandbox_check.h"

namespace platform::fs {
namespace {

using sim::fs::Access;
using sim::fs::Follow;

constexpr const char* kReadVerb = "opened";
constexpr const char* kWriteVerb = "saved";

// A descriptor for reading a regular file, or the error. The open never waits (a FIFO without
// a writer would block it), and the type is taken from the open descriptor, so nothing can be
// swapped in between: a folder is EISDIR, a FIFO, socket or device EINVAL.
Result<int> openForReading(const std::string& path) {
    const auto checked = sim::fs::checkedPath(path, Access::Read, Follow::Links, kReadVerb);
    if (!checked) {
        return checked.error();
    }
    // openRegularFile reports failure as a negated errno, so -fd recovers the errno value.
    const int fd = sim::fs::openRegularFile(checked->path(), AT_FDCWD, checked->openFlags());
    if (fd < 0) {
        return errorFromErrno(-fd, path, kReadVerb);
    }
    return fd;
}

Status write(const std::string& path, const void* bytes, std::size_t size, WriteMode mode) {
    const auto checked =
        sim::fs::checkedPath(path, Access::Write, Follow::NotFinalLink, kWriteVerb);
    if (!checked) {
        return checked.error();
    }
    // Only CreateOnly sets createOnly; any other mode passes false.
    const int error = sim::fs::writeAtomically(checked->path(), bytes, size,
                                               {.createOnly = mode == WriteMode::CreateOnly});
    if (error != 0) {
        return errorFromErrno(error, path, kWriteVerb);
    }
    return {};
}

}  // namespace

Result<Data> readFile(const std::string& path) {
    const auto opened = openForReading(path);
    if (!opened) {
        return opened.error();
    }
    // Wrapping the descriptor at once closes it on every return below, including after a failed
    // read.
    const sim::UniqueFd fd(*opened);
    Data contents;
    if (const int error = sim::fs::readWhole(fd.get(), contents); error != 0) {
        return errorFromErrno(error, path, kReadVerb);
    }
    return contents;
}

Result<std::string> readTextFile(const std::string& path) {
    auto bytes = readFile(path);
    if (!bytes) {
        return bytes.error();
    }
    // The bytes are copied as they are; no text encoding is checked.
    return std::string(bytes->begin(), bytes->end());
}

Status writeFile(const std::string& path, const Data& contents, WriteMode mode) {
    return write(path, contents.data(), contents.size(), mode);
}

Status writeFile(const std::string& path, std::string_view contents, WriteMode mode) {
    return write(path, contents.data(), contents.size(), mode);
}

Result<FileReader> FileReader::open(const std::string& path) {
    const auto opened = openForReading(path);
    if (!opened) {
        return opened.error();
    }
    return FileReader(*opened, path);
}

// Takes ownership of fd. A value of -1 marks a reader that has been moved from.
FileReader::FileReader(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

FileReader::~FileReader() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

FileReader::FileReader(FileReader&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

// The current descriptor is closed before the other's is taken. A self-move does nothing, so the
// descriptor is not closed out from under itself.
FileReader& FileReader::operator=(FileReader&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

// Returns after a single successful read, so fewer than capacity bytes may come back and 0 means
// end of file. Only interruptions are retried.
Result<std::size_t> FileReader::read(std::uint8_t* buffer, std::size_t capacity) {
    if (fd_ < 0) {
        return makeError(ErrorCode::InvalidArgument, EBADF, path_, kReadVerb);
    }
    while (true) {
        const ssize_t n = ::read(fd_, buffer, capacity);
        if (n >= 0) {
            return static_cast<std::size_t>(n);
        }
        if (errno != EINTR) {
            return errorFromErrno(errno, path_, kReadVerb);
        }
    }
}

// Loops until capacity bytes are read or the file ends, so a short count means end of file. pread
// leaves the position used by read unchanged. Example: capacity 100 at offset 950 of a 1000-byte
// file returns 50.
Result<std::size_t> FileReader::readAt(std::uint64_t offset, std::uint8_t* buffer,
                                       std::size_t capacity) {
    if (fd_ < 0) {
        return makeError(ErrorCode::InvalidArgument, EBADF, path_, kReadVerb);
    }
    std::size_t done = 0;
    while (done < capacity) {
        const ssize_t n = ::pread(fd_, buffer + done, capacity - done, off_t(offset + done));
        if (n == 0) {
            break;
        }
        if (n > 0) {
            done += std::size_t(n);
        } else if (errno != EINTR) {
            return errorFromErrno(errno, path_, kReadVerb);
        }
    }
    return done;
}

Result<std::uint64_t> FileReader::size() const {
    struct stat status {};
    if (fd_ < 0 || ::fstat(fd_, &status) != 0) {
        // EBADF for a moved-from reader, otherwise the errno from fstat.
        return errorFromErrno(fd_ < 0 ? EBADF : errno, path_, kReadVerb);
    }
    return std::uint64_t(status.st_size);
}

}  // namespace platform::fs
