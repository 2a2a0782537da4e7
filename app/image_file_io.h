#pragma once

// Image bytes read from a file through its descriptor a piece at a time, and encoded bytes
// written to a staged file as they are made, so a conversion never holds a whole file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/fs.h"
#include "platform/image.h"

namespace menuvia {

class FileImageSource final : public platform::ImageByteSource {
  public:
    // The file at path, opened as readFile opens it (a regular file the sandbox lets the
    // program read), or nothing with readFile's error in why.
    static std::optional<FileImageSource> open(const std::string& path, std::string& why);

    std::uint64_t size() const override { return size_; }
    std::optional<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                                      std::string& error) override;

  private:
    FileImageSource(platform::fs::FileReader reader, std::uint64_t size)
        : reader_(std::move(reader)), size_(size) {}

    platform::fs::FileReader reader_;
    std::uint64_t size_;
};

class StagedImageSink final : public platform::ImageByteSink {
  public:
    explicit StagedImageSink(platform::fs::StagedFile& file) : file_(file) {}
    bool write(std::span<const std::uint8_t> bytes) override;
    // A write failed; committing the file reports why.
    bool failed() const { return failed_; }

  private:
    platform::fs::StagedFile& file_;
    bool failed_ = false;
};

class MemoryImageSink final : public platform::ImageByteSink {
  public:
    bool write(std::span<const std::uint8_t> bytes) override;
    platform::Data take() { return std::move(bytes_); }

  private:
    platform::Data bytes_;
};

}  // namespace menuvia
