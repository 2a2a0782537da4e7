/*
 * Builds files of each format from one shared test pattern using outside encoders. It then checks
 * that the platform decoder and property reader give back the pattern's size, alpha layout and
 * pixels within per-case bounds. Each DecodeCase pairs a writer with the error bounds its format
 * needs, and the parameterised suite runs three checks over every case. GIF cases are compared
 * exactly against the expected composite of their first frame. A last test probes the screen-size
 * limit from both sides.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/image.h"
#include "tests/platform/media/image_fixtures.h"
#include "tests/support/scratch_folder.h"

namespace menuvia::testing {
namespace {

using platform::AlphaInfo;
using platform::Bitmap;
using platform::ImageFormat;

constexpr int kWidth = 37;  // odd sizes catch row-padding mistakes
constexpr int kHeight = 23;

struct DecodeCase {
    std::string name;
    bool alpha;  // of the source pattern
    // Turns the pattern into file bytes; lambdas bind the extra arguments a writer needs, such as
    // JPEG quality 95 or a TIFF tile size of 16 (0 gives strips).
    std::function<Bytes(const Bitmap& pattern)> write;
    ImageFormat format;
    AlphaInfo alphaInfo;
    int maxError;      // largest difference of any component
    double meanError;  // mean difference over all components

    friend void PrintTo(const DecodeCase& value, std::ostream* out) { *out << value.name; }
};

// Each TIFF case passes its own name (strips, tiles, tiles-rgb), so no two cases write to the same
// scratch path.
std::filesystem::path scratchFile(const std::string& name) {
    return scratchPath(name + ".tif");
}

// Lossless formats allow zero error; only JPEG (40 max, 3 mean) and HEIC (60 max, 4 mean) are
// lossy enough to need slack.
std::vector<DecodeCase> decodeCases() {
    return {
        {"PngRgba", true, pngFromStb, ImageFormat::PNG, AlphaInfo::Last, 0, 0},
        {"PngRgb", false, pngFromStb, ImageFormat::PNG, AlphaInfo::None, 0, 0},
        {"Jpeg", false, [](const Bitmap& b) { return jpegFromStb(b, 95); }, ImageFormat::JPEG,
         AlphaInfo::None, 40, 3},
        {"TiffStripsRgba", true,
         [](const Bitmap& b) { return tiffFromLibtiff(b, 0, scratchFile("strips")); },
         ImageFormat::TIFF, AlphaInfo::Last, 0, 0},
        // Tiles go through libtiff's general reader, which premultiplies; dividing the alpha
        // back out may be off by one step of the half-transparent quarter.
        {"TiffTilesRgba", true,
         [](const Bitmap& b) { return tiffFromLibtiff(b, 16, scratchFile("tiles")); },
         ImageFormat::TIFF, AlphaInfo::PremultipliedLast, 2, 1},
        {"TiffTilesRgb", false,
         [](const Bitmap& b) { return tiffFromLibtiff(b, 16, scratchFile("tiles-rgb")); },
         ImageFormat::TIFF, AlphaInfo::None, 0, 0},
        {"BmpRgb", false, bmpFromStb, ImageFormat::BMP, AlphaInfo::None, 0, 0},
        {"BmpRgba", true, bmpFromStb, ImageFormat::BMP, AlphaInfo::Last, 0, 0},
        {"WebpRgba", true, webpFromLibwebp, ImageFormat::WebP, AlphaInfo::Last, 0, 0},
        {"WebpRgb", false, webpFromLibwebp, ImageFormat::WebP, AlphaInfo::None, 0, 0},
        {"HeicRgb", false, heicFromLibheif, ImageFormat::HEIC, AlphaInfo::None, 60, 4},
        {"HeicRgba", true, heicFromLibheif, ImageFormat::HEIC, AlphaInfo::Last, 60, 4},
    };
}

class DecodeFormats : public ::testing::TestWithParam<DecodeCase> {};

// Checks that the decoder's output layout is the same for every format: default byte order, 8-bit
// components, and 24 or 32 bits a pixel depending only on whether the source had alpha.
TEST_P(DecodeFormats, DecodesPixelsAndAlphaOfEveryFormat) {
    const DecodeCase& c = GetParam();
    Bitmap pattern = testPattern(kWidth, kHeight, c.alpha);
    Bytes file = c.write(pattern);

    EXPECT_EQ(platform::detectImageFormat(file), c.format);
    std::string error;
    std::optional<Bitmap> decoded = platform::decodeImage(file, &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_TRUE(decoded->isValid());
    EXPECT_EQ(decoded->width, kWidth);
    EXPECT_EQ(decoded->height, kHeight);
    EXPECT_EQ(decoded->alphaInfo, c.alphaInfo);
    EXPECT_EQ(decoded->byteOrder, platform::ByteOrder::Default);
    EXPECT_EQ(Bitmap::bitsPerComponent, 8);
    EXPECT_EQ(decoded->bitsPerPixel(), c.alpha ? 32 : 24);
    // Rows may be padded, so only a lower bound is checked: 37 pixels of RGBA need at least 148
    // bytes a row.
    EXPECT_GE(decoded->bytesPerRow, std::size_t(kWidth) * std::size_t(decoded->bytesPerPixel()));
    EXPECT_LE(maxDifference(*decoded, pattern), c.maxError);
    EXPECT_LE(meanDifference(*decoded, pattern), c.meanError);
}

// hasAlpha is compared with the source's alpha, not the decoded alphaInfo, so TiffTilesRgba still
// expects true while decoding as PremultipliedLast.
TEST_P(DecodeFormats, PropertiesAgreeWithTheDecodedImage) {
    const DecodeCase& c = GetParam();
    Bytes file = c.write(testPattern(kWidth, kHeight, c.alpha));
    std::string error;
    std::optional<platform::ImageProperties> properties =
        platform::readImageProperties(file, &error);
    ASSERT_TRUE(properties) << error;
    EXPECT_EQ(properties->format, c.format);
    EXPECT_EQ(properties->width, kWidth);
    EXPECT_EQ(properties->height, kHeight);
    EXPECT_EQ(properties->hasAlpha, c.alpha);
}

TEST_P(DecodeFormats, DecodesASinglePixelImage) {
    const DecodeCase& c = GetParam();
    Bitmap pixel = testPattern(1, 1, c.alpha);
    // The lone pixel is packed RGBA here, so index 3 is its alpha.
    if (c.alpha) {
        pixel.pixels[3] = 255;  // the pattern's first column is transparent
    }
    // Called without an error string, so a failure only shows as an empty result.
    std::optional<Bitmap> decoded = platform::decodeImage(c.write(pixel));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 1);
    EXPECT_EQ(decoded->height, 1);
    EXPECT_LE(maxDifference(*decoded, pixel), c.maxError);
}

INSTANTIATE_TEST_SUITE_P(Image, DecodeFormats, ::testing::ValuesIn(decodeCases()),
                         [](const auto& test) { return test.param.name; });

struct GifCase {
    std::string name;
    GifFrame frame;
    AlphaInfo alphaInfo;

    friend void PrintTo(const GifCase& value, std::ostream* out) { *out << value.name; }
};

class DecodeGif : public ::testing::TestWithParam<GifCase> {};

TEST_P(DecodeGif, DrawsTheFirstFrameOnTheScreen) {
    const GifCase& c = GetParam();
    Bytes file = gifFromGiflib(c.frame);
    std::string error;
    std::optional<Bitmap> decoded = platform::decodeImage(file, &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->alphaInfo, c.alphaInfo);
    // Zero difference is required: GIF is palette-based and lossless, so any mismatch is a drawing
    // error.
    EXPECT_EQ(maxDifference(*decoded, gifExpectation(c.frame)), 0);
    std::optional<platform::ImageProperties> properties = platform::readImageProperties(file);
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->width, c.frame.screenWidth);
    EXPECT_EQ(properties->height, c.frame.screenHeight);
    // The reported size is the logical screen's, not the frame's, and hasAlpha follows whether the
    // decoder produced an alpha channel.
    EXPECT_EQ(properties->hasAlpha, c.alphaInfo != AlphaInfo::None);
}

// Only Opaque, Interlaced and SinglePixel expect no alpha channel.
INSTANTIATE_TEST_SUITE_P(
    Image, DecodeGif,
    ::testing::Values(GifCase{"Opaque", {11, 7, 0, 0, 11, 7, false, -1}, AlphaInfo::None},
                      GifCase{"TransparentIndex", {11, 7, 0, 0, 11, 7, false, 3}, AlphaInfo::Last},
                      GifCase{
                          "FrameInsideScreen", {12, 10, 3, 2, 5, 6, false, -1}, AlphaInfo::Last},
                      GifCase{"Interlaced", {9, 13, 0, 0, 9, 13, true, -1}, AlphaInfo::None},
                      GifCase{"SinglePixel", {1, 1, 0, 0, 1, 1, false, -1}, AlphaInfo::None}),
    [](const auto& test) { return test.param.name; });

// A logical screen larger than 16 megapixels that the file's data could never paint is refused
// before any canvas is allocated; up to 16 megapixels a small frame on a large screen decodes.
TEST(DecodeGifScreen, AScreenItsDataCannotPaintIsRefusedUpFront) {
    // 4100 x 4100 is 16,810,000 pixels, just above 4096 x 4096 = 16,777,216, the largest screen
    // accepted below.
    const Bytes tooLarge = gifFromGiflib({4100, 4100, 0, 0, 1, 1, false, -1});
    std::string error;
    EXPECT_FALSE(platform::decodeImage(tooLarge, &error));
    EXPECT_NE(error.find("(4100 x 4100 pixels) is far larger than"), std::string::npos) << error;
    // The property reader refuses the same file, not just the decoder.
    EXPECT_FALSE(platform::readImageProperties(tooLarge));

    const Bytes accepted = gifFromGiflib({4096, 4096, 0, 0, 1, 1, false, -1});
    std::optional<Bitmap> decoded = platform::decodeImage(accepted, &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->width, 4096);
    // The accepted file still decodes with an alpha channel (Last), even though its screen is far
    // larger than its data.
    EXPECT_EQ(decoded->alphaInfo, AlphaInfo::Last);
}

}  // namespace
}  // namespace menuvia::testing
