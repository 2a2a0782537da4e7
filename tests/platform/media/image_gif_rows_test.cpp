#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>

#include "platform/image.h"
#include "tests/platform/media/child_peak.h"
#include "tests/platform/media/image_byte_io_fakes.h"
#include "tests/platform/media/image_fixtures.h"

// An interlaced GIF brings its even rows in its first three passes and its odd rows, in order,
// in the last: converted a strip at a time, it keeps only the even rows, not the whole frame.

namespace menuvia::testing {
namespace {

class DiscardingSink final : public platform::ImageByteSink {
  public:
    bool write(std::span<const std::uint8_t> piece) override {
        bytes += piece.size();
        return true;
    }
    std::size_t bytes = 0;
};

// The peak of a conversion in a child of its own, in kilobytes; -1 when it failed or crashed.
long conversionPeak(const Bytes& file, platform::ImageFormat target) {
    const std::optional<ChildPeak> peak = peakOfWorkInChild([&file, target] {
        CountingSource source(file);
        DiscardingSink sink;
        std::string error;
        return platform::writeImageFromSource(source, target, sink, {}, &error) && sink.bytes > 0;
    });
    return peak && peak->succeeded ? peak->growthKilobytes : -1;
}

// Measured beside the same frame stored row by row, whose conversion holds a few rows, so what
// the process takes besides (and a sanitizer's share) counts on both sides.
TEST(InterlacedGif, ConversionKeepsOnlyTheEvenRows) {
    constexpr int kSide = 4096;
    GifFrame frame{.screenWidth = kSide, .screenHeight = kSide, .width = kSide, .height = kSide};
    const Bytes plain = gifFromGiflib(frame);
    frame.interlaced = true;
    const Bytes interlaced = gifFromGiflib(frame);
    for (const platform::ImageFormat target :
         {platform::ImageFormat::PNG, platform::ImageFormat::JPEG}) {
        const long plainPeak = conversionPeak(plain, target);
        const long interlacedPeak = conversionPeak(interlaced, target);
        ASSERT_GE(plainPeak, 0);
        ASSERT_GE(interlacedPeak, 0);
        // The frame's indices take a byte a pixel: 16 MiB, of which the even rows are half.
        constexpr long kFrameKilobytes = long{kSide} * kSide / 1024;
        EXPECT_LT(interlacedPeak - plainPeak, kFrameKilobytes * 3 / 4)
            << interlacedPeak << " KiB beside " << plainPeak << " KiB";
    }
}

}  // namespace
}  // namespace menuvia::testing
