/*
 * Hashes a whole file by streaming it through a Digest in kFileChunkSize pieces. It returns
 * nullopt when the file cannot be opened, is a directory, fails to read, or the digest fails.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/digest.h"

namespace platform {
namespace {

// Closes the descriptor when it goes out of scope, so each early return in digestFile releases it;
// copying is deleted so the descriptor is closed only once.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

bool isReadableFile(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && !S_ISDIR(status.st_mode);
}

// Reads up to size bytes; 0 at the end of the file, -1 on an error.
ssize_t readSome(int fd, std::byte* buffer, std::size_t size) {
    // Retries a read interrupted by a signal (EINTR); any other error, or any count, is returned
    // as is.
    for (;;) {
        ssize_t count = ::read(fd, buffer, size);
        if (count >= 0 || errno != EINTR) {
            return count;
        }
    }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> digestFile(DigestAlgorithm algorithm,
                                                    const std::filesystem::path& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0 || !isReadableFile(file.get())) {
        return std::nullopt;
    }
    // The file is read once from start to end; telling the kernel lets it read ahead further.
    ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    // The buffer is left uninitialised; only the count bytes that each read filled are passed to
    // the digest.
    auto buffer = std::make_unique_for_overwrite<std::byte[]>(kFileChunkSize);
    Digest digest(algorithm);
    for (;;) {
        ssize_t count = readSome(file.get(), buffer.get(), kFileChunkSize);
        if (count < 0) {
            return std::nullopt;
        }
        if (count == 0) {
            break;
        }
        digest.update(std::span(buffer.get(), static_cast<std::size_t>(count)));
    }
    auto result = digest.finish();
    if (result.empty()) {
        return std::nullopt;
    }
    return result;
}

}  // namespace platform
