/*
 * Tests resampleBitmap: it keeps the result's size and layout, keeps uniform colour uniform both
 * shrinking and enlarging, weighs colour by alpha, averages in linear light, and refuses empty or
 * oversized targets. solid builds bitmaps by repeating one pixel's bytes, and resample turns a
 * failed resampleBitmap into a test failure plus an empty Bitmap, so later checks still run.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "platform/image.h"
#include "tests/platform/media/image_fixtures.h"

namespace menuvia::testing {
namespace {

using platform::AlphaInfo;
using platform::Bitmap;
using platform::ByteOrder;

// The pixel is repeated by byte index modulo its length across the whole buffer. It must hold
// exactly one pixel of the layout, and the pattern lines up only where each row's length is a
// multiple of it.
Bitmap solid(int width, int height, AlphaInfo alphaInfo, std::vector<std::uint8_t> pixel) {
    Bitmap bitmap = *platform::makeBitmap(width, height, alphaInfo);
    for (std::size_t i = 0; i < bitmap.pixels.size(); ++i) {
        bitmap.pixels[i] = pixel[i % pixel.size()];
    }
    return bitmap;
}

Bitmap resample(const Bitmap& bitmap, int width, int height) {
    std::string error;
    std::optional<Bitmap> result = platform::resampleBitmap(bitmap, width, height, &error);
    EXPECT_TRUE(result) << error;
    return result ? *result : Bitmap{};
}

TEST(Resample, GivesTheAskedSizeAndKeepsTheLayout) {
    // Converting to premultiplied little-endian first lets the test check that resampling hands
    // back that same layout.
    Bitmap native = platform::convertBitmap(testPattern(37, 23, true),
                                            AlphaInfo::PremultipliedFirst, ByteOrder::Little32);
    Bitmap result = resample(native, 16, 9);
    EXPECT_EQ(result.width, 16);
    EXPECT_EQ(result.height, 9);
    EXPECT_EQ(result.alphaInfo, AlphaInfo::PremultipliedFirst);
    EXPECT_EQ(result.byteOrder, ByteOrder::Little32);
    EXPECT_TRUE(result.isValid());
}

TEST(Resample, LeavesAUniformImageUniform) {
    Bitmap colour = solid(37, 23, AlphaInfo::None, {12, 200, 99});
    // The tolerance of 1 absorbs filter rounding, for a shrink to 16 x 16 and an enlargement to
    // 1024 x 512.
    EXPECT_LE(
        maxDifference(resample(colour, 16, 16), solid(16, 16, AlphaInfo::None, {12, 200, 99})), 1);
    EXPECT_LE(maxDifference(resample(colour, 1024, 512),
                            solid(1024, 512, AlphaInfo::None, {12, 200, 99})),
              1);
}

TEST(Resample, EnlargesASinglePixel) {
    Bitmap pixel = solid(1, 1, AlphaInfo::Last, {10, 20, 30, 255});
    EXPECT_LE(maxDifference(resample(pixel, 1024, 1024),
                            solid(1024, 1024, AlphaInfo::Last, {10, 20, 30, 255})),
              1);
}

// Colour under fully transparent pixels must not bleed into the visible edge: the black of the
// transparent half may not darken the red half.
TEST(Resample, WeighsColourByAlpha) {
    // Only the right 16 columns are set to opaque red. The left half keeps makeBitmap's bytes, the
    // transparent black named above.
    Bitmap half = *platform::makeBitmap(32, 8, AlphaInfo::Last);
    for (int y = 0; y < 8; ++y) {
        for (int x = 16; x < 32; ++x) {
            std::uint8_t* pixel = half.row(y) + std::size_t(x) * 4;
            pixel[0] = 255;
            pixel[3] = 255;
        }
    }
    // A 4 : 1 shrink each way, so the middle output columns straddle the edge between the halves.
    Bitmap result = resample(half, 8, 2);
    for (int x = 0; x < 8; ++x) {
        const std::uint8_t* pixel = result.row(1) + std::size_t(x) * 4;
        // Fully transparent output has no colour to check. 250 leaves room for filter rounding.
        if (pixel[3] > 0) {
            EXPECT_GE(pixel[0], 250) << "column " << x;
        }
    }
}

// Averaging is done in light, not in sRGB numbers: black and white make a light grey.
TEST(Resample, AveragesInLinearLight) {
    // The first pixel stays black and bytes 3 to 5 make the second white. Half the light encodes
    // in sRGB near 188, whereas averaging the stored numbers would give about 128.
    Bitmap pair = *platform::makeBitmap(2, 1, AlphaInfo::None);
    std::fill_n(pair.pixels.begin() + 3, 3, std::uint8_t{255});
    Bitmap result = resample(pair, 1, 1);
    EXPECT_GE(result.pixels[0], 180);
    EXPECT_LE(result.pixels[0], 195);
}

// The error names the requested size, such as "0 x 8". A default Bitmap, which holds no pixels, is
// also refused.
TEST(Resample, RefusesEmptyOrHugeTargets) {
    Bitmap pattern = testPattern(8, 8, false);
    std::string error;
    EXPECT_FALSE(platform::resampleBitmap(pattern, 0, 8, &error));
    EXPECT_NE(error.find("0 x 8"), std::string::npos) << error;
    EXPECT_FALSE(platform::resampleBitmap(pattern, 20000, 20000, &error));
    EXPECT_FALSE(platform::resampleBitmap(Bitmap{}, 8, 8, &error));
}

}  // namespace
}  // namespace menuvia::testing
