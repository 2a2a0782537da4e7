#pragma once

// The sources and sinks the codecs read from and write to: bytes in memory as a source, a
// growing vector as a sink, and a buffer in front of a sink so that the libraries' small writes
// (a chunk's length, its type, its checksum) reach a file in large pieces.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/image.h"

namespace platform::sim::media {

class SpanSource final : public ImageByteSource {
  public:
    explicit SpanSource(std::span<const std::uint8_t> data) : data_(data) {}
    std::uint64_t size() const override { return data_.size(); }
    std::optional<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                                      std::string& error) override;

  private:
    std::span<const std::uint8_t> data_;
};

class VectorSink final : public ImageByteSink {
  public:
    bool write(std::span<const std::uint8_t> bytes) override;
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

  private:
    std::vector<std::uint8_t> bytes_;
};

class BufferedSink {
  public:
    static constexpr std::size_t kCapacity = std::size_t{256} * 1024;

    explicit BufferedSink(ImageByteSink& sink) : sink_(sink) { buffer_.reserve(kCapacity); }
    // False once the sink has refused a write.
    bool append(const std::uint8_t* bytes, std::size_t count);
    bool flush();

  private:
    ImageByteSink& sink_;
    std::vector<std::uint8_t> buffer_;
    bool failed_ = false;
};

// The first bytes of the source, enough to tell its format (all of them when it is shorter).
std::optional<std::vector<std::uint8_t>> readHead(ImageByteSource& source, std::string& error);
// Every byte of the source.
std::optional<std::vector<std::uint8_t>> readWhole(ImageByteSource& source, std::string& error);

}  // namespace platform::sim::media
