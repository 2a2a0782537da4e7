/*
 * Checks the platform's QR drawing, scaling and PNG encoding by reading the results back with
 * independent decoders. Sample texts go through qrCodeImage and ZXing, and also through
 * scaledToFit, pngData and libpng. The plain tests pin the side-length formula, the growth of the
 * symbol with stronger correction, the inputs that give no picture, the whole-square layout of
 * scaling and the PNG header bytes. Each helper only builds inputs; the platform calls under test
 * hold no state between tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "platform/qrcode.h"
#include "tests/platform/qrcode/png_pixels.h"
#include "tests/platform/qrcode/qr_reader.h"

namespace {

using menuvia::testing::decodePng;
using menuvia::testing::readQrCode;
using platform::QrErrorCorrection;
using platform::QrImage;
using platform::QrOptions;

// Builds long texts by plain concatenation; times of 0 gives the empty string.
std::string repeated(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

struct Sample {
    const char* label = nullptr;
    std::string text;
};

// The samples cover digits, URL punctuation, the empty text, multibyte UTF-8, control characters
// and a long text of 45 × 25 = 1125 characters, which needs a large symbol.
std::vector<Sample> samples() {
    return {
        {"latin", "Hello, world"},
        {"digits", "0123456789"},
        {"url", "https://example.org/a?b=c&d=e#f"},
        {"empty", ""},
        {"german", "Grüße aus Köln"},
        {"chinese", "你好，世界"},
        {"mixed", "naïve café — 東京 ✓ 😀"},
        {"controls", "line one\nline two\ttabbed"},
        {"long", repeated("The quick brown fox jumps over the lazy dog. ", 25)},
    };
}

// gtest calls this to print a failing parameter, so a failure shows the label rather than the raw
// bytes of the text.
void PrintTo(const Sample& sample, std::ostream* out) {
    *out << sample.label;
}

class QrRoundTripTest : public ::testing::TestWithParam<Sample> {};

TEST_P(QrRoundTripTest, TheDrawnCodeReadsBackAsTheText) {
    // A module size of 4 gives the reader several pixels per module; the empty sample must come
    // back as an empty string, not as nullopt.
    auto image = platform::qrCodeImage(GetParam().text, QrOptions{.moduleSize = 4});
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(readQrCode(*image), GetParam().text);
}

TEST_P(QrRoundTripTest, TheSharpTwoHundredPixelPngReadsBackAsTheText) {
    // scaledToFit draws each pixel as a whole square, so the 200-pixel result still holds only
    // dark and light values. The decoded PNG must equal it byte for byte, which shows the encoding
    // loses nothing, before the reader sees it.
    auto image = platform::qrCodeImage(GetParam().text, QrOptions{.quietZone = 1});
    ASSERT_TRUE(image.has_value());
    auto scaled = platform::scaledToFit(*image, 200, 200);
    ASSERT_TRUE(scaled.has_value());
    auto decoded = decodePng(platform::pngData(*scaled));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->pixels, scaled->pixels);
    EXPECT_EQ(readQrCode(*decoded), GetParam().text);
}

// The label becomes the suffix of the test name, so each label must be unique and usable as a
// gtest name.
INSTANTIATE_TEST_SUITE_P(Texts, QrRoundTripTest, ::testing::ValuesIn(samples()),
                         [](const auto& testParam) { return std::string(testParam.param.label); });

TEST(QrCodeImage, SizeFollowsModulesQuietZoneAndModuleSize) {
    struct Case {
        int moduleSize;
        int quietZone;
    };
    // "A" fits the smallest symbol, 21 modules on a side, at any correction.
    for (auto [moduleSize, quietZone] : {Case{1, 0}, Case{1, 4}, Case{3, 2}, Case{8, 1}}) {
        auto image =
            platform::qrCodeImage("A", QrOptions{.moduleSize = moduleSize, .quietZone = quietZone});
        ASSERT_TRUE(image.has_value());
        // With moduleSize 3 and quietZone 2 the side is (21 + 4) × 3 = 75 pixels, and the picture
        // holds 75 × 75 = 5625 bytes.
        const int side = (21 + 2 * quietZone) * moduleSize;
        EXPECT_EQ(image->width, side);
        EXPECT_EQ(image->height, side);
        EXPECT_EQ(image->pixels.size(), static_cast<std::size_t>(side * side));
        // In the same case the margin is 2 × 3 = 6. Pixel (5, 5) is then the last of the quiet
        // zone and light, (6, 6) is the first of the finder corner, and (8, 8) is the last pixel
        // of that first module; both are dark.
        const int margin = quietZone * moduleSize;
        // The quiet zone is light; the finder pattern's corner begins right inside it.
        if (margin > 0) {
            EXPECT_EQ(image->at(margin - 1, margin - 1), QrImage::kLight);
        }
        EXPECT_EQ(image->at(margin, margin), QrImage::kDark);
        EXPECT_EQ(image->at(margin + moduleSize - 1, margin + moduleSize - 1), QrImage::kDark);
        // No grey or blended values may appear; each pixel is exactly one of the two constants.
        EXPECT_TRUE(std::all_of(image->pixels.begin(), image->pixels.end(), [](auto pixel) {
            return pixel == QrImage::kDark || pixel == QrImage::kLight;
        }));
    }
}

TEST(QrCodeImage, StrongerCorrectionNeedsALargerSymbol) {
    // The text is 110 characters. Starting previous at 0 makes the first level pass, and each
    // stronger level must then give a strictly wider picture.
    const std::string text = repeated("correction ", 10);
    int previous = 0;
    for (auto level : {QrErrorCorrection::Low, QrErrorCorrection::Medium,
                       QrErrorCorrection::Quartile, QrErrorCorrection::High}) {
        auto image = platform::qrCodeImage(text, QrOptions{.correction = level, .quietZone = 0});
        ASSERT_TRUE(image.has_value());
        EXPECT_GT(image->width, previous);
        previous = image->width;
        // Each symbol is scaled to four times its width before reading, so every module is a 4 × 4
        // square for the reader.
        EXPECT_EQ(readQrCode(*platform::scaledToFit(*image, image->width * 4, image->width * 4)),
                  text);
    }
}

TEST(QrCodeImage, WhatCannotBeDrawnGivesNoPicture) {
    // 3000 bytes are more than any symbol can hold, at any correction.
    const std::string tooLong(3000, 'x');
    EXPECT_EQ(platform::qrCodeImage(tooLong), std::nullopt);
    // The most a symbol holds at the strongest correction is far less than at the weakest.
    EXPECT_EQ(platform::qrCodeImage(std::string(2000, 'x'),
                                    QrOptions{.correction = QrErrorCorrection::High}),
              std::nullopt);
    EXPECT_NE(platform::qrCodeImage(std::string(2000, 'x'),
                                    QrOptions{.correction = QrErrorCorrection::Low}),
              std::nullopt);
    // A module size of 0, a negative quiet zone, or a module size of 2^30 are each refused. The
    // last would make the side 21 × 2^30 pixels, far beyond the range of int.
    EXPECT_EQ(platform::qrCodeImage("x", QrOptions{.moduleSize = 0}), std::nullopt);
    EXPECT_EQ(platform::qrCodeImage("x", QrOptions{.quietZone = -1}), std::nullopt);
    EXPECT_EQ(platform::qrCodeImage("x", QrOptions{.moduleSize = 1 << 30}), std::nullopt);
}

TEST(ScaledToFit, DrawsEachPixelAsTheLargestWholeSquareCentredOnLight) {
    constexpr std::uint8_t D = QrImage::kDark;
    constexpr std::uint8_t L = QrImage::kLight;
    // A 2 × 2 checkerboard: dark at (0, 0) and (1, 1), light at the other two.
    const QrImage checker{.width = 2, .height = 2, .pixels = {D, L, L, D}};
    struct Case {
        int width;
        int height;
        std::vector<std::uint8_t> expected;
    };
    // For 5 × 3 the square side is min(5 / 2, 3 / 2) = 1. The 2 × 2 block starts at x = (5 − 2) /
    // 2 = 1 and y = (3 − 2) / 2 = 0, so dark falls at (1, 0) and (2, 1). For 7 × 4 the side is 2,
    // the block starts at x = 1, y = 0, and the rest is light.
    const Case cases[] = {
        // Two pixels fit across, one down: one pixel each, centred in both directions.
        {5,
         3,
         {L, D, L, L, L,  //
          L, L, D, L, L,  //
          L, L, L, L, L}},
        // Three would fit across but only two down: squares of two, never 3 × 2.
        {7, 4, {L, D, D, L, L, L, L,  //
                L, D, D, L, L, L, L,  //
                L, L, L, D, D, L, L,  //
                L, L, L, D, D, L, L}},
        {4,
         4,
         {D, D, L, L,  //
          D, D, L, L,  //
          L, L, D, D,  //
          L, L, D, D}},
    };
    // The result takes the requested size, not the size of the scaled squares; the space around
    // the picture is filled with light.
    for (const auto& [width, height, expected] : cases) {
        auto scaled = platform::scaledToFit(checker, width, height);
        ASSERT_TRUE(scaled.has_value());
        EXPECT_EQ(scaled->width, width);
        EXPECT_EQ(scaled->height, height);
        EXPECT_EQ(scaled->pixels, expected) << width << " × " << height;
    }
}

TEST(ScaledToFit, RefusesEmptyOrInconsistentPicturesAndSizesOutOfRange) {
    QrImage one{.width = 1, .height = 1, .pixels = {0}};
    // It declares 16 pixels but holds only 2, so the picture is refused before any pixel is read.
    QrImage inconsistent{.width = 4, .height = 4, .pixels = {0, 0}};
    EXPECT_EQ(platform::scaledToFit(QrImage{}, 10, 10), std::nullopt);
    EXPECT_EQ(platform::scaledToFit(inconsistent, 10, 10), std::nullopt);
    EXPECT_EQ(platform::scaledToFit(one, 0, 10), std::nullopt);
    EXPECT_EQ(platform::scaledToFit(one, 10, -1), std::nullopt);
    // A 2^20 by 2^20 result would need 2^40 bytes, so it is refused as out of range.
    EXPECT_EQ(platform::scaledToFit(one, 1 << 20, 1 << 20), std::nullopt);
    // Smaller than the picture in either direction: no whole square fits.
    const QrImage two{.width = 2, .height = 2, .pixels = {0, 0, 0, 0}};
    // A side of 1 is smaller than the 2-pixel picture, so not even a 1-pixel square per pixel
    // fits.
    EXPECT_EQ(platform::scaledToFit(two, 1, 5), std::nullopt);
    EXPECT_EQ(platform::scaledToFit(two, 5, 1), std::nullopt);
}

TEST(PngData, IsEightBitGreyWithoutAlpha) {
    auto image = platform::qrCodeImage("grey");
    ASSERT_TRUE(image.has_value());
    auto png = platform::pngData(*image);
    // The check needs 26 bytes: the 8-byte signature, the 4-byte chunk length, "IHDR", then 4
    // bytes of width and 4 of height. That puts the bit depth at offset 24 and the colour type at
    // 25.
    ASSERT_GT(png.size(), 26U);
    const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), png.begin()));
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    EXPECT_EQ(png[24], 8);  // bit depth
    EXPECT_EQ(png[25], 0);  // colour type: greyscale, no alpha
    // An empty picture gives empty data rather than a PNG with no pixels.
    EXPECT_TRUE(platform::pngData(QrImage{}).empty());
}

}  // namespace
