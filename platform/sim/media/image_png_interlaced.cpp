#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/sim/media/image_png_reader.h"

// libpng puts an interlaced picture together over seven passes, each of which touches rows all
// down the picture, so no row is final before the last pass reaches it. Each band decodes the
// file from its start, keeps only the pixels that fall in its rows and stops once the last pass
// is past them; the last band reads to the end of the file, as the whole picture's decoder does,
// so a damaged file fails in the same words.

namespace platform::sim::media {
namespace {

constexpr int kAdam7Passes = 7;

class InterlacedPngRows final : public ImageRows {
  public:
    InterlacedPngRows(ImageByteSource& source, const PngRowLayout& layout, std::size_t bandBytes)
        : source_(source),
          layout_(layout),
          bandRows_(int(std::clamp<std::size_t>(bandBytes / layout.rowBytes(), 1,
                                                std::size_t(layout.height)))),
          targets_(std::size_t(layout.height), nullptr) {}

    int width() const override { return layout_.width; }
    int height() const override { return layout_.height; }
    AlphaInfo alphaInfo() const override {
        return layout_.alpha ? AlphaInfo::Last : AlphaInfo::None;
    }

    int read(std::uint8_t** rows, int count, std::string& error) override {
        count = std::min(count, layout_.height - next_);
        const std::size_t rowBytes = layout_.rowBytes();
        for (int i = 0; i < count; ++i, ++next_) {
            if (next_ == bandEnd_ && !decodeBand(error)) {
                return 0;
            }
            std::memcpy(rows[i], band_.data() + std::size_t(next_ - bandStart_) * rowBytes,
                        rowBytes);
        }
        return count;
    }

  private:
    bool decodeBand(std::string& error) {
        if (band_.empty()) {
            band_.resize(std::size_t(bandRows_) * layout_.rowBytes());
        }
        std::fill(targets_.begin() + bandStart_, targets_.begin() + bandEnd_, nullptr);
        bandStart_ = bandEnd_;
        bandEnd_ = std::min(layout_.height, bandStart_ + bandRows_);
        for (int y = bandStart_; y < bandEnd_; ++y) {
            targets_[std::size_t(y)] =
                band_.data() + std::size_t(y - bandStart_) * layout_.rowBytes();
        }
        PngReader reader(source_);
        const std::optional<PngRowLayout> again = openPngRows(&reader, error);
        if (!again) {
            return false;
        }
        if (again->width != layout_.width || again->height != layout_.height ||
            again->alpha != layout_.alpha) {
            error = "the image changed while it was read";
            return false;
        }
        const bool lastBand = bandEnd_ == layout_.height;
        for (int pass = 0; pass < kAdam7Passes; ++pass) {
            // Rows below the band come in the last pass after every row of the band.
            const int rows = pass == kAdam7Passes - 1 && !lastBand ? bandEnd_ : layout_.height;
            if (!readPngRows(&reader, targets_.data(), png_uint_32(rows))) {
                error = reader.state.message;
                return false;
            }
        }
        if (lastBand && !finishPngReading(&reader)) {
            error = reader.state.message;
            return false;
        }
        return true;
    }

    ImageByteSource& source_;
    const PngRowLayout layout_;
    const int bandRows_;
    std::vector<std::uint8_t> band_;
    std::vector<png_bytep> targets_;  // a row of the band, or null for a row read and dropped
    int bandStart_ = 0;
    int bandEnd_ = 0;
    int next_ = 0;
};

}  // namespace

std::unique_ptr<ImageRows> interlacedPngRows(ImageByteSource& source, const PngRowLayout& layout,
                                             std::size_t bandBytes) {
    return std::make_unique<InterlacedPngRows>(source, layout, bandBytes);
}

}  // namespace platform::sim::media
