#pragma once

// Rows of decoded pixels that grow as the decoder delivers them. Memory follows the data that
// actually arrives, so a header that promises a huge image over a few bytes of data fails once
// the data runs out instead of first claiming the whole image.
//
// When the data at hand is known to be large enough for the whole image, the decoder reserves
// every row up front: the rows then arrive in place, never moved to a larger buffer, while the
// memory the process touches still follows the decoded rows.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/sim/media/image_pixel_memory.h"

namespace platform::sim::media {

class GrowingRows {
  public:
    explicit GrowingRows(std::size_t rowBytes) : rowBytes_(rowBytes) {}

    void reserveRows(std::size_t count) { reservePixelMemory(bytes_, count * rowBytes_); }

    // Storage for the next row, valid until the next call.
    std::uint8_t* nextRow() {
        bytes_.resize(bytes_.size() + rowBytes_);
        return bytes_.data() + bytes_.size() - rowBytes_;
    }
    std::size_t rowCount() const { return rowBytes_ == 0 ? 0 : bytes_.size() / rowBytes_; }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

  private:
    std::size_t rowBytes_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace platform::sim::media
