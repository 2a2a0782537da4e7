#include "platform/sim/value/file_bytes.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

namespace platform::sim {
namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;
// What an unknown length (a pipe, a file that lies about its size) starts with.
constexpr std::size_t kFirstGuess = std::size_t{64} << 10;

std::size_t pageSize() {
    static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

std::size_t roundedUp(std::size_t size, std::size_t unit) {
    return (size + unit - 1) / unit * unit;
}

// A large buffer in whole large pages, so that every part of it can be one.
std::size_t mappedLength(std::size_t capacity) {
    return roundedUp(capacity, capacity >= kLargePage ? kLargePage : pageSize());
}

}  // namespace

FileBytes::~FileBytes() {
    release();
}

FileBytes::FileBytes(FileBytes&& other) noexcept
    : memory_(std::exchange(other.memory_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)),
      size_(std::exchange(other.size_, 0)) {}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
    if (this != &other) {
        release();
        memory_ = std::exchange(other.memory_, nullptr);
        capacity_ = std::exchange(other.capacity_, 0);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void FileBytes::release() {
    if (memory_ != nullptr) {
        ::munmap(memory_, capacity_);
    }
    memory_ = nullptr;
    capacity_ = 0;
    size_ = 0;
}

bool FileBytes::reserve(std::size_t capacity) {
    if (capacity <= capacity_) {
        return true;
    }
    const std::size_t length = mappedLength(capacity);
    void* memory = memory_ == nullptr ? ::mmap(nullptr, length, PROT_READ | PROT_WRITE,
                                               MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                      : ::mremap(memory_, capacity_, length, MREMAP_MAYMOVE);
    if (memory == MAP_FAILED) {
        return false;
    }
    if (length >= kLargePage) {
        // Only advice: where large pages are not to be had, small ones are used.
        ::madvise(memory, length, MADV_HUGEPAGE);
    }
    memory_ = memory;
    capacity_ = length;
    return true;
}

std::optional<FileBytes> FileBytes::read(int fd, std::string& failure) {
    FileBytes bytes;
    struct stat status {};
    std::size_t expected = kFirstGuess;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        // One more byte than the file holds, so its end is seen without growing the buffer.
        expected = static_cast<std::size_t>(status.st_size) + 1;
    }
    while (true) {
        if (bytes.size_ == bytes.capacity_ &&
            !bytes.reserve(std::max(expected, bytes.capacity_ * 2))) {
            failure = "cannot read: " + std::system_category().message(ENOMEM);
            return std::nullopt;
        }
        auto* at = static_cast<std::uint8_t*>(bytes.memory_) + bytes.size_;
        const ssize_t n = ::read(fd, at, bytes.capacity_ - bytes.size_);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            failure = "cannot read: " + std::system_category().message(errno);
            return std::nullopt;
        }
        if (n == 0) {
            return bytes;
        }
        bytes.size_ += static_cast<std::size_t>(n);
    }
}

}  // namespace platform::sim
