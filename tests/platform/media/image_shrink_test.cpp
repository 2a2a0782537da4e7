// The fast road to small images (scaled JPEG decoding, block averaging, then the filter) must give
// what the filter alone gives from the full picture, within a small mean difference.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/image.h"
#include "tests/platform/media/image_fixtures.h"

namespace menuvia::testing {
namespace {

using platform::AlphaInfo;
using platform::Bitmap;

// Smooth gradients, hard-edged discs and a fine noise, the texture of a photograph; with alpha,
// a soft-edged transparent corner and a fully transparent stripe.
Bitmap photoLike(int width, int height, bool alpha) {
    // Straight RGBA (Last) with alpha, three bytes a pixel (None) without.
    Bitmap bitmap = *platform::makeBitmap(width, height, alpha ? AlphaInfo::Last : AlphaInfo::None);
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = bitmap.row(y) + std::size_t(x) * bitmap.bytesPerPixel();
            // A linear congruential step. Its top four bits minus 8 give a grain from -8 to 7.
            noise = noise * 1664525U + 1013904223U;
            const int grain = int(noise >> 28) - 8;
            // A disc of radius 90 centred in each 400 x 300 tile gives hard edges.
            const bool disc = std::hypot(x % 400 - 200, y % 300 - 150) < 90;
            pixel[0] = std::uint8_t(std::clamp(x * 255 / width + grain, 0, 255));
            pixel[1] = std::uint8_t(std::clamp((disc ? 230 : y * 200 / height) + grain, 0, 255));
            pixel[2] = std::uint8_t(std::clamp((disc ? 20 : 128) + grain, 0, 255));
            if (alpha) {
                // Alpha rises with the distance from the top-left corner and reaches 255 a third
                // of the width away. The columns where x % 500 < 40 are fully transparent stripes.
                const double corner = std::hypot(x, y) / (width / 3.0);
                pixel[3] = x % 500 < 40 ? 0 : std::uint8_t(std::clamp(corner * 255, 0.0, 255.0));
            }
        }
    }
    return bitmap;
}

// As in resample: a failure is reported and an empty Bitmap returned, so the comparisons still
// run.
Bitmap require(std::optional<Bitmap> bitmap, const std::string& error) {
    EXPECT_TRUE(bitmap) << error;
    return bitmap ? std::move(*bitmap) : Bitmap{};
}

class ShrinkThenResample : public ::testing::TestWithParam<bool> {};

// Sides such as 29 do not divide 1600 or 1200 evenly. The mean must stay within 1, while single
// pixels may differ by up to 48, as at disc edges and noise.
TEST_P(ShrinkThenResample, MatchesTheFilterAloneAtEveryIconSize) {
    const Bitmap source = photoLike(1600, 1200, GetParam());
    for (int side : {16, 29, 64, 128, 256, 512}) {
        std::string error;
        Bitmap fast = require(platform::shrinkThenResample(source, side, side, &error), error);
        Bitmap full = require(platform::resampleBitmap(source, side, side, &error), error);
        EXPECT_EQ(fast.alphaInfo, source.alphaInfo);
        EXPECT_LE(meanDifference(fast, full), 1.0) << side;
        EXPECT_LE(maxDifference(fast, full), 48) << side;
    }
}

INSTANTIATE_TEST_SUITE_P(Media, ShrinkThenResample, ::testing::Values(false, true),
                         [](const auto& test) { return test.param ? "Alpha" : "Opaque"; });

// Blocks are 2 x 2, so five columns give three outputs, the last from the lone fifth pixel. The
// single row still gives height 1.
TEST(ShrinkBitmap, AveragesBlocksAsLightAndWeighsColourByAlpha) {
    // Row 0: black, white | red opaque, green transparent | one pixel left over.
    Bitmap source = *platform::makeBitmap(5, 1, AlphaInfo::Last);
    const std::uint8_t pixels[] = {0, 0,   0, 255, 255, 255, 255, 255, 255, 0,
                                   0, 255, 0, 255, 0,   0,   9,   9,   9,   77};
    std::copy(std::begin(pixels), std::end(pixels), source.pixels.begin());
    std::string error;
    Bitmap shrunk = require(platform::shrinkBitmap(source, 2, 2, &error), error);
    ASSERT_EQ(shrunk.width, 3);
    ASSERT_EQ(shrunk.height, 1);
    // Black and white average in light to 188. Opaque red with transparent green keeps pure red,
    // because green weighs nothing, and alpha averages (255 + 0) / 2 ≈ 128. The leftover pixel
    // passes through unchanged.
    const std::uint8_t expected[] = {188, 188, 188, 255, 255, 0, 0, 128, 9, 9, 9, 77};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_NEAR(shrunk.pixels[i], expected[i], 1) << i;
    }
}

// 1600 x 1200 decodes by halvings to 800 x 600, 400 x 300 or 200 x 150, but never below an eighth:
// 16 x 16 gets 200 x 150 even though 100 x 75 would hold it. 300 x 300 fits 400 x 300 exactly, and
// a minimum wider than the picture gives the full size, never larger. PNG is not scaled.
TEST(DecodeAtLeast, JpegTakesTheSmallestHalvingThatHoldsTheSize) {
    const Bytes jpeg = jpegFromStb(photoLike(1600, 1200, false), 90);
    struct Case {
        int minWidth, minHeight, width, height;
    };
    for (const Case& c :
         {Case{16, 16, 200, 150}, Case{300, 300, 400, 300}, Case{700, 500, 800, 600},
          Case{1024, 1024, 1600, 1200}, Case{2000, 10, 1600, 1200}}) {
        std::string error;
        Bitmap decoded =
            require(platform::decodeImageAtLeast(jpeg, c.minWidth, c.minHeight, &error), error);
        EXPECT_EQ(decoded.width, c.width) << c.minWidth;
        EXPECT_EQ(decoded.height, c.height) << c.minWidth;
    }
    const Bytes png = pngFromStb(photoLike(160, 120, true));
    std::string error;
    EXPECT_EQ(require(platform::decodeImageAtLeast(png, 16, 16, &error), error).width, 160);
}

TEST(DecodeAtLeast, ScaledJpegIconsMatchTheFullDecode) {
    const Bytes jpeg = jpegFromStb(photoLike(1600, 1200, false), 90);
    std::string error;
    const Bitmap whole = require(platform::decodeImage(jpeg, &error), error);
    ASSERT_EQ(whole.width, 1600);
    for (int side : {16, 64, 256, 1024}) {
        Bitmap scaled = require(platform::decodeImageAtLeast(jpeg, side, side, &error), error);
        Bitmap fast = require(platform::shrinkThenResample(scaled, side, side, &error), error);
        Bitmap full = require(platform::resampleBitmap(whole, side, side, &error), error);
        // The bound is looser than the 1.0 above because the scaled JPEG decode itself differs
        // from the full decode.
        EXPECT_LE(meanDifference(fast, full), 1.5) << side;
    }
}

}  // namespace
}  // namespace menuvia::testing
