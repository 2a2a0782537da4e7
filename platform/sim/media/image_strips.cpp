#include <algorithm>

#include "platform/sim/media/image_codecs.h"

namespace platform::sim::media {

StripsInLayout::StripsInLayout(ImageRows& source, AlphaInfo layout, int stripRows)
    : source_(source), layout_(layout) {
    if (std::optional<Bitmap> strip = makeBitmap(source.width(), stripRows, source.alphaInfo())) {
        strip_ = std::move(*strip);
    }
    for (int y = 0; y < strip_.height; ++y) {
        sourceRows_.push_back(strip_.row(y));
    }
}

std::span<std::uint8_t* const> StripsInLayout::next(std::string& error) {
    if (sourceRows_.empty()) {
        error = "out of memory";
        return {};
    }
    const int got = source_.read(sourceRows_.data(), int(sourceRows_.size()), error);
    if (got <= 0) {
        return {};
    }
    if (layout_ == strip_.alphaInfo) {
        return {sourceRows_.data(), std::size_t(got)};
    }
    // convertBitmap works pixel by pixel, so a strip converts to the rows the whole picture
    // would have.
    Bitmap rowsRead = strip_;
    rowsRead.height = got;
    rowsRead.pixels.resize(rowsRead.bytesPerRow * std::size_t(got));
    converted_ = convertBitmap(rowsRead, layout_);
    rows_.clear();
    for (int y = 0; y < converted_.height; ++y) {
        rows_.push_back(converted_.row(y));
    }
    return rows_;
}

}  // namespace platform::sim::media
