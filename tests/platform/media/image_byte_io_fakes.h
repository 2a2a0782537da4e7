#pragma once

// A source and a sink for the codecs that count what passes through them and fail on request.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/image.h"
#include "tests/platform/media/image_fixtures.h"

namespace menuvia::testing {

// Bytes in memory handed out as a file would be, counting what is asked for; reads from
// failAt on fail.
class CountingSource final : public platform::ImageByteSource {
  public:
    explicit CountingSource(const Bytes& bytes, std::uint64_t failAt = UINT64_MAX)
        : bytes_(bytes), failAt_(failAt) {}

    std::uint64_t size() const override { return bytes_.size(); }
    std::optional<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                                      std::string& error) override {
        if (offset + buffer.size() > failAt_) {
            error = "the disk went away";
            return std::nullopt;
        }
        largestRead = std::max(largestRead, buffer.size());
        const std::size_t count =
            offset >= bytes_.size() ? 0 : std::min(buffer.size(), bytes_.size() - offset);
        std::copy_n(bytes_.begin() + std::ptrdiff_t(offset), count, buffer.begin());
        bytesRead += count;
        return count;
    }

    std::size_t largestRead = 0;
    std::uint64_t bytesRead = 0;

  private:
    const Bytes& bytes_;
    std::uint64_t failAt_;
};

// Collects what is written, in pieces; refuses every write after refuseAfter of them.
class PieceSink final : public platform::ImageByteSink {
  public:
    explicit PieceSink(std::size_t refuseAfter = SIZE_MAX) : refuseAfter_(refuseAfter) {}
    bool write(std::span<const std::uint8_t> piece) override {
        if (writes == refuseAfter_) {
            return false;
        }
        ++writes;
        bytes.insert(bytes.end(), piece.begin(), piece.end());
        return true;
    }

    Bytes bytes;
    std::size_t writes = 0;

  private:
    std::size_t refuseAfter_;
};

}  // namespace menuvia::testing
