#pragma once

// A whole file read into memory of its own, for files of tens of megabytes that are parsed where
// they lie. The memory is asked for in one piece and handed to the kernel as a candidate for
// large pages, so filling it costs a few page faults instead of one for every four kilobytes:
// on a store of a hundred thousand records that is thousands of faults, the better part of the
// time it takes to read it. The bytes are read straight into it, never copied again.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform::sim {

class FileBytes {
  public:
    FileBytes() = default;
    ~FileBytes();
    FileBytes(FileBytes&& other) noexcept;
    FileBytes& operator=(FileBytes&& other) noexcept;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    // Everything from an open descriptor, from its current offset; failure names the cause.
    static std::optional<FileBytes> read(int fd, std::string& failure);

    const std::uint8_t* data() const { return static_cast<const std::uint8_t*>(memory_); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

  private:
    // Room for at least the given number of bytes, keeping those read so far; false when no
    // memory could be had.
    bool reserve(std::size_t capacity);
    void release();

    void* memory_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
};

}  // namespace platform::sim
