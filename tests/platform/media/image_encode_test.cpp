/*
 * Checks the platform image encoder and the strip-by-strip converters against whole-picture
 * decoding and against a second decoder. The encode and decode helpers record a failure with its
 * message but let the test go on with empty output. decodeWithStb reads files with stb, so a
 * mistake shared by our own writer and reader still shows. Encoding tests round-trip the fixture
 * pattern through PNG, JPEG and TIFF and measure the result with the fixture comparators. The
 * streaming tests build one file for each reader route with streamedSources. They then require
 * jpegFromImageData, pngFromImageData and writeImageFromSource to give exactly what encodeImage
 * gives on the decoded bitmap, while CountingSource and PieceSink bound the reads and count the
 * writes.
 */
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/image.h"
#include "tests/platform/media/image_byte_io_fakes.h"
#include "tests/platform/media/image_fixtures.h"
#include "tests/support/scratch_folder.h"

namespace menuvia::testing {
namespace {

using platform::AlphaInfo;
using platform::Bitmap;
using platform::ByteOrder;
using platform::ImageFormat;

// On failure this reports the encoder's message and returns an empty Bytes, so later comparisons
// flag the problem instead of the test stopping here. The braces build EncodeOptions from the one
// factor.
Bytes encode(const Bitmap& bitmap, ImageFormat format, double compressionFactor = 0.9) {
    std::string error;
    auto encoded = platform::encodeImage(bitmap, format, {compressionFactor}, &error);
    EXPECT_TRUE(encoded) << error;
    return encoded ? *encoded : Bytes{};
}

// A failed decode is reported the same way and yields a default Bitmap, so the test carries on.
Bitmap decode(const Bytes& bytes) {
    std::string error;
    std::optional<Bitmap> decoded = platform::decodeImage(bytes, &error);
    EXPECT_TRUE(decoded) << error;
    return decoded ? *decoded : Bitmap{};
}

// stb's reader, to check our files with a decoder other than our own.
Bitmap decodeWithStb(const Bytes& bytes, int components) {
    // A fixed component count (3 or 4) makes stb convert whatever the file stores. The file's own
    // count lands in stored and is not used, and the unique_ptr frees stb's buffer on every
    // return.
    int width = 0;
    int height = 0;
    int stored = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes.data(), int(bytes.size()), &width, &height, &stored,
                              components),
        stbi_image_free);
    // A file stb rejects fails the test with stb's reason and gives back an empty bitmap.
    if (!pixels) {
        ADD_FAILURE() << "stb cannot read the file: " << stbi_failure_reason();
        return Bitmap{};
    }
    // stb returns packed rows of width × components bytes with straight alpha, hence
    // AlphaInfo::Last when four components are asked for.
    Bitmap bitmap =
        *platform::makeBitmap(width, height, components == 4 ? AlphaInfo::Last : AlphaInfo::None);
    std::copy_n(pixels.get(), bitmap.pixels.size(), bitmap.pixels.begin());
    return bitmap;
}

// 37 × 23 is an odd size, so a wrong row length or padding would show. PNG is lossless, so both
// decoders must return the pattern with zero difference and keep its straight alpha.
TEST(EncodePng, KeepsStraightAlphaExactly) {
    Bitmap pattern = testPattern(37, 23, true);
    Bytes png = encode(pattern, ImageFormat::PNG);
    Bitmap decoded = decode(png);
    EXPECT_EQ(decoded.alphaInfo, AlphaInfo::Last);
    EXPECT_EQ(maxDifference(decoded, pattern), 0);
    EXPECT_EQ(maxDifference(decodeWithStb(png, 4), pattern), 0);
}

// An opaque pattern must give a PNG with no alpha channel, so readImageProperties reports none and
// stb can read it as three components.
TEST(EncodePng, WritesNoAlphaForAnOpaqueImage) {
    Bitmap pattern = testPattern(37, 23, false);
    Bytes png = encode(pattern, ImageFormat::PNG);
    EXPECT_FALSE(platform::readImageProperties(png)->hasAlpha);
    EXPECT_EQ(maxDifference(decodeWithStb(png, 3), pattern), 0);
}

// The source is premultiplied, alpha first, in a little-endian 32-bit word, and PNG stores
// straight RGBA, so the encoder must convert. Undoing the premultiply on the alpha-128 quarter can
// round a colour by one, hence the tolerance of 1. The fully transparent quarter is not compared
// for colour.
TEST(EncodePng, AcceptsAnyPixelLayout) {
    Bitmap pattern = testPattern(37, 23, true);
    Bitmap native =
        platform::convertBitmap(pattern, AlphaInfo::PremultipliedFirst, ByteOrder::Little32);
    Bitmap decoded = decode(encode(native, ImageFormat::PNG));
    EXPECT_EQ(decoded.alphaInfo, AlphaInfo::Last);
    EXPECT_LE(maxDifference(decoded, pattern), 1);
}

TEST(EncodeJpeg, CompressionFactorTradesSizeForFidelity) {
    Bitmap pattern = testPattern(64, 64, false);
    Bytes small = encode(pattern, ImageFormat::JPEG, 0.1);
    Bytes large = encode(pattern, ImageFormat::JPEG, 1.0);
    EXPECT_LT(small.size(), large.size());
    EXPECT_LT(meanDifference(decode(large), pattern), meanDifference(decode(small), pattern));
    EXPECT_LT(meanDifference(decodeWithStb(large, 3), pattern), 2);
}

// JPEG has no alpha, so transparent pixels are expected to come out as their colour over black.
TEST(EncodeJpeg, ShowsTransparentAreasOverBlack) {
    Bitmap pattern = testPattern(32, 16, true);
    Bitmap decoded = decode(encode(pattern, ImageFormat::JPEG, 1.0));
    EXPECT_EQ(decoded.alphaInfo, AlphaInfo::None);
    // Pixel 2 of row 8, at three bytes per pixel, lies in the left quarter (x < 8 of 32), where
    // alpha is 0. Its three channels may sum to at most 12: near black, with room for JPEG noise.
    const std::uint8_t* transparent = decoded.row(8) + std::size_t(2) * 3;  // left quarter
    EXPECT_LE(transparent[0] + transparent[1] + transparent[2], 12);
    // Pixel 30 is opaque (x ≥ 16), and its red in the pattern is 30 × 255 / 31 = 246, so a value
    // above 200 shows it was not darkened.
    const std::uint8_t* opaque = decoded.row(8) + std::size_t(30) * 3;
    EXPECT_GT(opaque[0], 200);
}

// Equal bytes mean a factor above 1 must encode exactly as 1.0, and a factor below 0 exactly as
// 0.0.
TEST(EncodeJpeg, OutOfRangeFactorsAreClamped) {
    Bitmap pattern = testPattern(16, 16, false);
    EXPECT_EQ(encode(pattern, ImageFormat::JPEG, 7.0), encode(pattern, ImageFormat::JPEG, 1.0));
    EXPECT_EQ(encode(pattern, ImageFormat::JPEG, -3.0), encode(pattern, ImageFormat::JPEG, 0.0));
}

// name is printed by PrintTo and used as the instance suffix. alpha chooses the pattern, and
// layout is the AlphaInfo it is converted to before encoding.
struct TiffCase {
    std::string name;
    bool alpha;
    AlphaInfo layout;

    friend void PrintTo(const TiffCase& value, std::ostream* out) { *out << value.name; }
};

class EncodeTiff : public ::testing::TestWithParam<TiffCase> {};

// Decoding must return the same AlphaInfo and identical pixel bytes, so premultiplied data comes
// back premultiplied and is not turned into straight alpha on the way.
TEST_P(EncodeTiff, RecordsWhetherColoursArePremultiplied) {
    Bitmap source =
        platform::convertBitmap(testPattern(37, 23, GetParam().alpha), GetParam().layout);
    Bitmap decoded = decode(encode(source, ImageFormat::TIFF));
    EXPECT_EQ(decoded.alphaInfo, GetParam().layout);
    EXPECT_EQ(decoded.pixels, source.pixels);
}

// The name lambda gives each instance its case name, so failures read as Straight, Premultiplied
// or Opaque.
INSTANTIATE_TEST_SUITE_P(Image, EncodeTiff,
                         ::testing::Values(TiffCase{"Straight", true, AlphaInfo::Last},
                                           TiffCase{"Premultiplied", true,
                                                    AlphaInfo::PremultipliedLast},
                                           TiffCase{"Opaque", false, AlphaInfo::None}),
                         [](const auto& test) { return test.param.name; });

// Each listed format, Unknown included, must fail with an error containing "cannot be written",
// and canEncodeImageFormat must agree for the same format.
TEST(EncodeImage, RefusesFormatsItCannotWrite) {
    Bitmap pattern = testPattern(4, 4, false);
    for (ImageFormat format : {ImageFormat::GIF, ImageFormat::WebP, ImageFormat::HEIC,
                               ImageFormat::BMP, ImageFormat::Unknown}) {
        std::string error;
        EXPECT_FALSE(platform::encodeImage(pattern, format, {}, &error));
        EXPECT_NE(error.find("cannot be written"), std::string::npos) << error;
        EXPECT_FALSE(platform::canEncodeImageFormat(format));
    }
}

// A pixel buffer one byte shorter than the size requires must be refused with a message. A default
// Bitmap must be refused as well.
TEST(EncodeImage, RefusesABitmapWhosePixelsAreMissing) {
    Bitmap broken = testPattern(8, 8, true);
    broken.pixels.resize(broken.pixels.size() - 1);
    std::string error;
    EXPECT_FALSE(platform::encodeImage(broken, ImageFormat::PNG, {}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(platform::encodeImage(Bitmap{}, ImageFormat::TIFF, {}, &error));
}

// Makes a lossy WebP at quality 80 with libwebp's simple API, RGBA when the bitmap has alpha, to
// cover the lossy paths next to the lossless fixture. The buffer libwebp allocates is copied out
// before WebPFree.
Bytes lossyWebp(const Bitmap& straight) {
    std::uint8_t* output = nullptr;
    const auto stride = int(straight.bytesPerRow);
    const std::size_t size = straight.hasAlpha()
                                 ? WebPEncodeRGBA(straight.pixels.data(), straight.width,
                                                  straight.height, stride, 80, &output)
                                 : WebPEncodeRGB(straight.pixels.data(), straight.width,
                                                 straight.height, stride, 80, &output);
    Bytes bytes(output, output + size);
    WebPFree(output);
    return bytes;
}

// Sources of every route a strip reader takes: JPEG, PNG with and without alpha, TIFF read as
// stored and through libtiff's general reader (tiles), GIF frames stored row by row and
// interlaced, off the screen's corner and with a transparent colour, and both reaching below the
// screen; WebP lossless, lossy and lossy with alpha; 24-bit BMP, and 32-bit BMP with alpha; HEIC
// with and without alpha. Heights are no multiple of the strip.
std::vector<std::pair<std::string, Bytes>> streamedSources(int width, int height) {
    // The frame sits at (2, 1) on a screen 3 wider and 2 taller than itself, so it sits wholly
    // inside the screen with a border around it.
    const GifFrame gif{.screenWidth = width + 3,
                       .screenHeight = height + 2,
                       .left = 2,
                       .top = 1,
                       .width = width,
                       .height = height};
    // Same placement, but interlaced and with colour index 3 transparent.
    GifFrame interlaced = gif;
    interlaced.interlaced = true;
    interlaced.transparentIndex = 3;
    // This frame is as large as the screen but starts halfway down. With height 23 it starts at
    // row 11, and its rows 12 to 22 fall below the screen.
    const GifFrame beyond{.screenWidth = width,
                          .screenHeight = height,
                          .top = height / 2,
                          .width = width,
                          .height = height};
    GifFrame interlacedBeyond = beyond;
    interlacedBeyond.interlaced = true;
    // Names feed SCOPED_TRACE. Each TIFF gets its own scratch path, and 16 asks for 16 × 16 tiles.
    std::vector<std::pair<std::string, Bytes>> sources{
        {"jpeg", jpegFromStb(testPattern(width, height, false), 90)},
        {"png", pngFromStb(testPattern(width, height, false))},
        {"png alpha", pngFromStb(testPattern(width, height, true))},
        {"tiff", tiffFromLibtiff(testPattern(width, height, false), 0, scratchPath("s.tif"))},
        {"tiff alpha", tiffFromLibtiff(testPattern(width, height, true), 0, scratchPath("a.tif"))},
        {"tiff tiles", tiffFromLibtiff(testPattern(width, height, true), 16, scratchPath("t.tif"))},
        {"gif", gifFromGiflib(gif)},
        {"gif interlaced", gifFromGiflib(interlaced)},
        {"gif below the screen", gifFromGiflib(beyond)},
        {"gif interlaced below the screen", gifFromGiflib(interlacedBeyond)},
        {"bmp", bmpFromStb(testPattern(width, height, true))},
        {"bmp opaque", bmpFromStb(testPattern(width, height, false))},
        {"webp lossless", webpFromLibwebp(testPattern(width, height, true))},
        {"webp lossy", lossyWebp(testPattern(width, height, false))},
        {"webp lossy alpha", lossyWebp(testPattern(width, height, true))},
    };
    if (width >= 16 && height >= 16) {  // the HEVC encoder's smallest picture
        sources.emplace_back("heic", heicFromLibheif(testPattern(width, height, false)));
        sources.emplace_back("heic alpha", heicFromLibheif(testPattern(width, height, true)));
    }
    return sources;
}

// JPEG and PNG made a strip at a time are byte for byte the files made through the whole
// picture; what cannot be read gives nothing, in decodeImage's words.
TEST(ImageFromImageData, GivesTheBytesOfTheWholePictureRoad) {
    // For each size and source the picture is decoded whole once, and the streamed JPEG and PNG
    // must equal encodeImage on that bitmap byte for byte. 1 × 1 is the smallest case and leaves
    // HEIC out; 640 × 481 gives an odd height across many strips.
    const platform::EncodeOptions options{.compressionFactor = 0.7};
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{37, 23}, std::pair{640, 481}}) {
        for (const auto& [name, source] : streamedSources(width, height)) {
            SCOPED_TRACE(name + " " + std::to_string(width) + " x " + std::to_string(height));
            const auto bitmap = platform::decodeImage(source);
            ASSERT_TRUE(bitmap);
            std::string error;
            const auto jpeg = platform::jpegFromImageData(source, options, &error);
            ASSERT_TRUE(jpeg) << error;
            EXPECT_EQ(*jpeg, *platform::encodeImage(*bitmap, ImageFormat::JPEG, options));
            const auto png = platform::pngFromImageData(source, &error);
            ASSERT_TRUE(png) << error;
            EXPECT_EQ(*png, *platform::encodeImage(*bitmap, ImageFormat::PNG));
        }
    }
    // Each 64 × 64 source, copied and cut to half its length, must fail both whole and streamed.
    // rfind at position 0 checks that the streamed error starts with "unreadable ".
    for (auto [name, source] : streamedSources(64, 64)) {
        SCOPED_TRACE(name);
        source.resize(source.size() / 2);
        std::string whole;
        EXPECT_FALSE(platform::decodeImage(source, &whole));
        std::string error;
        EXPECT_FALSE(platform::jpegFromImageData(source, {}, &error));
        EXPECT_EQ(error.rfind("unreadable ", 0), 0U) << error;
        EXPECT_FALSE(platform::pngFromImageData(source, &error));
        EXPECT_EQ(error.rfind("unreadable ", 0), 0U) << error;
    }
}

// From a source to a sink, the files are byte for byte those of the whole-picture road, for
// every kind of source (the ones without a row reader are read whole first).
TEST(ImageFromSource, GivesTheBytesOfTheWholePictureRoad) {
    // 301 × 203 are both odd, so the last strips, rows and tiles are partial.
    const platform::EncodeOptions options{.compressionFactor = 0.7};
    for (const auto& [name, bytes] : streamedSources(301, 203)) {
        SCOPED_TRACE(name);
        const auto bitmap = platform::decodeImage(bytes);
        ASSERT_TRUE(bitmap);
        for (const ImageFormat target : {ImageFormat::JPEG, ImageFormat::PNG}) {
            // Each target gets a fresh CountingSource, which serves readImageProperties and then
            // the conversion. The header sizes must match the decoded bitmap.
            CountingSource source(bytes);
            const auto properties = platform::readImageProperties(source);
            ASSERT_TRUE(properties);
            EXPECT_EQ(properties->width, bitmap->width);
            EXPECT_EQ(properties->height, bitmap->height);
            PieceSink sink;
            std::string error;
            ASSERT_TRUE(platform::writeImageFromSource(source, target, sink, options, &error))
                << error;
            EXPECT_EQ(sink.bytes, *platform::encodeImage(*bitmap, target, options));
        }
    }
}

// A picture of noise, so its files are large and a reader that takes them whole shows.
Bitmap noise(int width, int height, bool alpha) {
    // Keeps the pattern's layout and XORs every byte with the top 5 bits (0 to 31) of a linear
    // congruential sequence seeded with 7. The noise is therefore the same on every run and
    // compresses poorly.
    Bitmap bitmap = testPattern(width, height, alpha);
    std::uint32_t state = 7;
    for (std::uint8_t& byte : bitmap.pixels) {
        state = state * 1664525U + 1013904223U;
        byte = std::uint8_t(byte ^ (state >> 27));
    }
    return bitmap;
}

// JPEG, PNG, tiled TIFF and BMP files are read a buffer (a tile, a row) at a time, each byte about
// once, and written in pieces.
TEST(ImageFromSource, ReadsJpegPngTiffAndBmpAPieceAtATime) {
    // Noise at 1024 × 768 makes each file large. The assert below requires more than 256 KiB, so
    // the 64 KiB read limit is a real bound.
    const Bitmap picture = noise(1024, 768, false);
    const std::vector<std::pair<std::string, Bytes>> files{
        {"jpeg", jpegFromStb(picture, 95)},
        {"png", pngFromStb(picture)},
        {"tiled tiff", tiffFromLibtiff(picture, 64, scratchPath("noise.tif"))},
        {"bmp", bmpFromStb(picture)}};
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        ASSERT_GT(bytes.size(), 4U * 64 * 1024);
        CountingSource source(bytes);
        std::string error;
        ASSERT_TRUE(platform::readImageProperties(source, &error)) << error;
        // Reading the headers may use reads of at most 64 KiB each and 128 KiB in total.
        EXPECT_LE(source.largestRead, std::size_t{64} * 1024) << "reading the headers";
        EXPECT_LE(source.bytesRead, std::uint64_t{2} * 64 * 1024) << "reading the headers";
        PieceSink sink;
        ASSERT_TRUE(platform::writeImageFromSource(source, ImageFormat::PNG, sink, {}, &error))
            << error;
        // After the conversion the largest read is still at most 64 KiB, and the total may pass
        // the file's size by at most 128 KiB. More than four sink writes show the PNG went out in
        // pieces.
        EXPECT_LE(source.largestRead, std::size_t{64} * 1024);
        EXPECT_LE(source.bytesRead, bytes.size() + std::size_t{2} * 64 * 1024);
        EXPECT_GT(sink.writes, 4U);
    }
}

// A read that fails halfway stops the conversion with the reader's words; a sink that refuses
// stops it too.
TEST(ImageFromSource, ReadAndWriteFailuresStopTheConversion) {
    // The JPEG comes from opaque noise because jpegFromStb always writes three components; the PNG
    // keeps alpha.
    const Bitmap picture = noise(512, 512, true);
    const std::vector<std::pair<std::string, Bytes>> files{
        {"JPEG", jpegFromStb(noise(512, 512, false), 95)}, {"PNG", pngFromStb(picture)}};
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        for (const ImageFormat target : {ImageFormat::JPEG, ImageFormat::PNG}) {
            // The source gets half the file's length as its second argument. The expected error is
            // "unreadable ", then the format name, then the source's own message.
            CountingSource failing(bytes, bytes.size() / 2);
            PieceSink sink;
            std::string error;
            EXPECT_FALSE(platform::writeImageFromSource(failing, target, sink, {}, &error));
            EXPECT_EQ(error, "unreadable " + name + " image: the disk went away");

            CountingSource source(bytes);
            // A PieceSink built with 0 refuses; the conversion must fail and the sink must hold no
            // bytes.
            PieceSink refusing(0);
            EXPECT_FALSE(platform::writeImageFromSource(source, target, refusing, {}, &error));
            EXPECT_TRUE(refusing.bytes.empty());
        }
    }
}

}  // namespace
}  // namespace menuvia::testing
