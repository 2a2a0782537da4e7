/*
 * Tests the webp wrapper. encodeStepByStep runs each encoder step in the converter's order and
 * returns the written bytes. The parameterised cases encode a pattern imported as RGB, RGBA or
 * BGRA, then check the file with the webpinfo and dwebp tools run through runTask and compare the
 * decoded picture. Further tests check the preset defaults, the ranges validation enforces, the
 * error encode reports, and that an import needs a size first.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/image.h"
#include "platform/task.h"
#include "platform/webp.h"
#include "tests/platform/media/image_fixtures.h"
#include "tests/support/scratch_folder.h"

namespace menuvia::testing {
namespace {

using platform::AlphaInfo;
using platform::Bitmap;
using platform::ByteOrder;
namespace webp = platform::webp;

// Which import call feeds the picture; it must match the byte layout of the bitmap passed in.
enum class Import { RGB, RGBA, BGRA };

// The encoder's steps in the order the image converter runs them: preset, adjustments, hint,
// validation, picture, writer, import, conversion, clean-up, encoding, release.
Bytes encodeStepByStep(const Bitmap& pixels, Import import) {
    // configInit fills the preset's defaults at quality 75. The lines after it pin lossy mode and
    // method 4 before validation.
    webp::Config config;
    EXPECT_TRUE(webp::configInit(config, webp::Preset::Default, 75));
    config.lossless = 0;
    config.method = 4;
    config.imageHint = webp::ImageHint::Default;
    EXPECT_TRUE(webp::validateConfig(config));
    webp::Picture picture;
    EXPECT_TRUE(picture.init());
    picture.setColorspace(webp::Colorspace::YUV420);
    webp::MemoryWriter writer;
    writer.init();
    // The writer is attached before encoding so the output lands in writer.bytes().
    picture.setWriter(writer);
    // The size must be set before importing; ImportNeedsASize shows an import fails without it.
    picture.setWidth(pixels.width);
    picture.setHeight(pixels.height);
    // The stride comes from bytesPerRow, in bytes, so rows are stepped as the bitmap lays them
    // out.
    int stride = int(pixels.bytesPerRow);
    bool imported = import == Import::RGB    ? picture.importRGB(pixels.pixels.data(), stride)
                    : import == Import::RGBA ? picture.importRGBA(pixels.pixels.data(), stride)
                                             : picture.importBGRA(pixels.pixels.data(), stride);
    EXPECT_TRUE(imported);
    picture.argbToYUVA(picture.colorspace());
    picture.cleanupTransparentArea();
    EXPECT_TRUE(webp::encode(config, picture));
    EXPECT_EQ(picture.errorCode(), webp::EncodeError::Ok);
    // The bytes are copied out before free and clear, since clear empties the writer, as the check
    // after it shows.
    Bytes bytes(writer.bytes().begin(), writer.bytes().end());
    picture.free();
    writer.clear();
    EXPECT_TRUE(writer.bytes().empty());
    return bytes;
}

// captureOutput fills standardOutput, which the webpinfo report searches read.
platform::TaskOptions capturing() {
    platform::TaskOptions options;
    options.captureOutput = true;
    return options;
}

std::filesystem::path scratch(const std::string& name) {
    return scratchPath(name);
}

struct WebpCase {
    std::string name;
    bool alpha;
    Import import;
    AlphaInfo layout;
    ByteOrder order;

    friend void PrintTo(const WebpCase& value, std::ostream* out) { *out << value.name; }
};

class WebpEncoding : public ::testing::TestWithParam<WebpCase> {};

// "Chunk VP8 " keeps its trailing space so it matches lossy VP8 and not VP8L. An ALPH chunk must
// appear exactly when the case has alpha.
TEST_P(WebpEncoding, WritesLossyVp8WithAlphaWhenThereIsAlpha) {
    const WebpCase& c = GetParam();
    Bitmap pattern = testPattern(64, 48, c.alpha);
    Bytes encoded = encodeStepByStep(platform::convertBitmap(pattern, c.layout, c.order), c.import);
    std::filesystem::path file = scratch(c.name + ".webp");
    writeBytes(file, encoded);

    platform::TaskResult info =
        platform::runTask("/usr/bin/webpinfo", {file.string()}, capturing());
    // Fails with a hint when the webpinfo tool is not installed.
    ASSERT_TRUE(info.launched) << "webpinfo is missing (package webp): " << info.launchError;
    EXPECT_TRUE(info.succeeded()) << info.standardOutput << info.standardError;
    const std::string& report = info.standardOutput;
    EXPECT_NE(report.find("Chunk VP8 "), std::string::npos) << report;
    EXPECT_EQ(report.find("Chunk VP8L"), std::string::npos) << report;
    EXPECT_EQ(report.find("Chunk ALPH") != std::string::npos, c.alpha) << report;
    EXPECT_NE(report.find("Width: 64"), std::string::npos) << report;
    EXPECT_NE(report.find("Height: 48"), std::string::npos) << report;

    std::filesystem::path png = scratch(c.name + ".png");
    platform::TaskResult decoder =
        platform::runTask("/usr/bin/dwebp", {file.string(), "-o", png.string()}, capturing());
    ASSERT_TRUE(decoder.succeeded()) << decoder.standardError;
    // dwebp writes a PNG, which decodeImage reads back for the pixel checks.
    std::optional<Bitmap> decoded = platform::decodeImage(readBytes(png));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 64);
    EXPECT_EQ(decoded->height, 48);
    EXPECT_EQ(decoded->hasAlpha(), c.alpha);
    // Lossy at quality 75: close, with channels in their places.
    EXPECT_LT(meanDifference(*decoded, pattern), 6);
}

// First with Little32 stores B, G, R, A, the order importBGRA reads. RGB pairs with None and RGBA
// with Last.
INSTANTIATE_TEST_SUITE_P(
    Webp, WebpEncoding,
    ::testing::Values(WebpCase{"Rgb", false, Import::RGB, AlphaInfo::None, ByteOrder::Default},
                      WebpCase{"Rgba", true, Import::RGBA, AlphaInfo::Last, ByteOrder::Default},
                      WebpCase{"Bgra", true, Import::BGRA, AlphaInfo::First, ByteOrder::Little32}),
    [](const auto& test) { return test.param.name; });

// quality is set to 3 first to show that configInit overwrites it. The Icon preset differs in
// snsStrength, which it sets to 0.
TEST(WebpConfig, PresetsGiveTheEncoderDefaults) {
    webp::Config config;
    config.quality = 3;
    ASSERT_TRUE(webp::configInit(config, webp::Preset::Default, 75));
    EXPECT_EQ(config.quality, 75);
    EXPECT_EQ(config.lossless, 0);
    EXPECT_EQ(config.method, 4);
    EXPECT_EQ(config.snsStrength, 50);
    webp::Config icon;
    ASSERT_TRUE(webp::configInit(icon, webp::Preset::Icon, 60));
    EXPECT_EQ(icon.quality, 60);
    EXPECT_EQ(icon.snsStrength, 0);
}

TEST(WebpConfig, ValidationCatchesValuesOutOfRange) {
    webp::Config base;
    ASSERT_TRUE(webp::configInit(base, webp::Preset::Default, 75));
    EXPECT_TRUE(webp::validateConfig(base));
    // Each change works on a copy of a valid base, so every check varies one field alone.
    auto with = [&](auto change) {
        webp::Config config = base;
        change(config);
        return webp::validateConfig(config);
    };
    // Rejected: method above 6, quality above 100, lossless other than 0 or 1, and zero segments.
    // Lossless 1 passes.
    EXPECT_FALSE(with([](webp::Config& c) { c.method = 7; }));
    EXPECT_FALSE(with([](webp::Config& c) { c.quality = 101; }));
    EXPECT_FALSE(with([](webp::Config& c) { c.lossless = 2; }));
    EXPECT_FALSE(with([](webp::Config& c) { c.segments = 0; }));
    EXPECT_TRUE(with([](webp::Config& c) { c.lossless = 1; }));
}

TEST(WebpPicture, EncodeReportsWhyItFailed) {
    webp::Config config;
    ASSERT_TRUE(webp::configInit(config, webp::Preset::Default, 75));
    webp::MemoryWriter writer;
    webp::Picture picture;
    ASSERT_TRUE(picture.init());
    picture.setWriter(writer);
    // A method of 9 fails as InvalidConfiguration before any pixels are looked at. The second
    // failure comes only from the missing import.
    config.method = 9;
    EXPECT_FALSE(webp::encode(config, picture));
    EXPECT_EQ(picture.errorCode(), webp::EncodeError::InvalidConfiguration);
    config.method = 4;
    EXPECT_FALSE(webp::encode(config, picture));  // no pixels were imported
    EXPECT_NE(picture.errorCode(), webp::EncodeError::Ok);
    EXPECT_TRUE(writer.bytes().empty());
}

// The same import fails before setWidth and setHeight and succeeds after them.
TEST(WebpPicture, ImportNeedsASize) {
    Bitmap pattern = testPattern(8, 8, true);
    webp::Picture picture;
    ASSERT_TRUE(picture.init());
    EXPECT_FALSE(picture.importRGBA(pattern.pixels.data(), int(pattern.bytesPerRow)));
    picture.setWidth(8);
    picture.setHeight(8);
    EXPECT_TRUE(picture.importRGBA(pattern.pixels.data(), int(pattern.bytesPerRow)));
}

}  // namespace
}  // namespace menuvia::testing
