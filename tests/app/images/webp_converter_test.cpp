/*
 * Tests WebpConverter::convertImageToWebP by reading its output with dwebp and webpinfo instead of
 * the converter's own library. The fixture writes each result into the test home and passes the
 * path to those readers. The parameterised suite feeds one alpha pattern in every pixel layout;
 * the other tests check the config block given to the encoder: the preset it sees, the commands'
 * own block, values out of range, and a size WebP cannot hold.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/image_category.h"
#include "app/webp_converter.h"
#include "tests/app/commands/command_fixture.h"
#include "tests/app/images/independent_readers.h"
#include "tests/platform/media/image_fixtures.h"

namespace menuvia::testing {
namespace {

using platform::AlphaInfo;
using platform::Bitmap;
using platform::ByteOrder;
namespace webp = platform::webp;

constexpr int kWidth = 48;
constexpr int kHeight = 32;

class WebpConverterTest : public CommandTest {
  protected:
    // Writes the data to a file and reads it back with dwebp.
    std::optional<DecodedImage> decoded(const platform::Data& data) {
        // Each call overwrites the same file, so a result must be decoded before the next one is
        // written.
        const auto path = inHome("out.webp");
        writeBytes(path, data);
        return decodeWithDwebp(path);
    }
    std::string report(const platform::Data& data) {
        const auto path = inHome("report.webp");
        writeBytes(path, data);
        return webpinfoReport(path);
    }
};

// Wraps a bitmap for the converter; a bitmap Image cannot take fails the test here.
Image imageOf(const Bitmap& bitmap) {
    auto image = Image::withBitmap(bitmap);
    EXPECT_TRUE(image);
    return *image;
}

// Mean absolute difference of colour and alpha between what was decoded and the straight
// picture, over the pixels that are not fully transparent in the picture.
double meanError(const DecodedImage& decoded, const Bitmap& straight) {
    double total = 0;
    int count = 0;
    for (int y = 0; y < straight.height; ++y) {
        for (int x = 0; x < straight.width; ++x) {
            const auto* expected = straight.row(y) + static_cast<std::size_t>(x) * 4;
            if (expected[3] == 0) {
                continue;
            }
            // Counts per channel, so each pixel adds 4 to count: one pixel off by 8 in red alone
            // gives 8 / 4 = 2. Fully transparent pixels are skipped since their colour can change
            // without changing the picture.
            for (int c = 0; c < 4; ++c) {
                total += std::abs(int(decoded.pixel(x, y)[c]) - int(expected[c]));
                ++count;
            }
        }
    }
    // A wholly transparent picture counts as no error instead of dividing by zero.
    return count == 0 ? 0 : total / count;
}

struct LayoutCase {
    std::string name;
    AlphaInfo layout;
    ByteOrder order;

    friend void PrintTo(const LayoutCase& value, std::ostream* out) { *out << value.name; }
};

class WebpOfEveryLayout : public WebpConverterTest,
                          public ::testing::WithParamInterface<LayoutCase> {};

// Whatever layout the pixels come in, the file shows the same picture: channels in their
// places, premultiplied colours divided out, layouts without an import row converted first.
TEST_P(WebpOfEveryLayout, EncodesThePictureTheLayoutHolds) {
    const auto& c = GetParam();
    // The alpha pattern is converted into the layout, so layouts without alpha lose it, and these
    // converted pixels, not the original pattern, are the expected picture.
    const Bitmap pixels =
        platform::convertBitmap(testPattern(kWidth, kHeight, true), c.layout, c.order);
    std::optional<WebpError> error;
    const auto data = WebpConverter::convertImageToWebP(imageOf(pixels), webpConfigBlock, &error);
    EXPECT_FALSE(error);
    ASSERT_TRUE(data);
    const auto image = decoded(*data);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, kWidth);
    ASSERT_EQ(image->height, kHeight);
    // Layouts without alpha must decode fully opaque, and those with alpha must keep some
    // transparency.
    EXPECT_EQ(image->hasTransparency(), pixels.hasAlpha());
    // The reference is the same pixels in straight last-alpha order; a mean of 5 per channel
    // leaves room for lossy encoding.
    EXPECT_LT(meanError(*image, platform::convertBitmap(pixels, AlphaInfo::Last)), 5.0);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, WebpOfEveryLayout,
    ::testing::Values(
        LayoutCase{"RGB", AlphaInfo::None, ByteOrder::Default},
        LayoutCase{"RGBA", AlphaInfo::Last, ByteOrder::Default},
        LayoutCase{"ABGRInMemory", AlphaInfo::Last, ByteOrder::Little32},
        LayoutCase{"BGRAInMemory", AlphaInfo::First, ByteOrder::Little32},
        LayoutCase{"ARGB", AlphaInfo::First, ByteOrder::Default},
        LayoutCase{"PremultipliedRGBA", AlphaInfo::PremultipliedLast, ByteOrder::Default},
        LayoutCase{"PremultipliedBGRA", AlphaInfo::PremultipliedFirst, ByteOrder::Little32},
        LayoutCase{"RGBX", AlphaInfo::NoneSkipLast, ByteOrder::Default},
        LayoutCase{"XRGB", AlphaInfo::NoneSkipFirst, ByteOrder::Default},
        LayoutCase{"BGRX", AlphaInfo::NoneSkipFirst, ByteOrder::Little32},
        LayoutCase{"AlphaOnly", AlphaInfo::Only, ByteOrder::Default}),
    [](const auto& test) { return test.param.name; });

TEST_F(WebpConverterTest, TheBlockSeesThePresetAndItsChangesApply) {
    webp::Config seen;
    const auto data = WebpConverter::convertImageToWebP(
        imageOf(testPattern(kWidth, kHeight, false)),
        [&seen](webp::Config& config) {
            // Copied before the change, so the checks below see the preset as given: quality 75
            // and lossy.
            seen = config;
            config.lossless = 1;
        },
        nullptr);
    EXPECT_FLOAT_EQ(seen.quality, 75);
    EXPECT_EQ(seen.lossless, 0);
    ASSERT_TRUE(data);
    // Only webpinfo's report shows the change took effect, by naming the encoding lossless.
    EXPECT_NE(report(*data).find("Format: Lossless"), std::string::npos) << report(*data);
}

TEST_F(WebpConverterTest, TheCommandsBlockAsksForLossyMethod4) {
    webp::Config config;
    // Starts from values the block must overwrite, lossless 1 and method 6, so the checks prove
    // the block sets them; quality 75 must stay 75.
    config.lossless = 1;
    config.method = 6;
    config.quality = 75;
    webpConfigBlock(config);
    EXPECT_EQ(config.lossless, 0);
    EXPECT_EQ(config.method, 4);
    EXPECT_FLOAT_EQ(config.quality, 75);
}

// A setting out of range stops the converter before it starts, with the fixed error.
TEST_F(WebpConverterTest, SettingsOutOfRangeGiveTheConfigurationError) {
    // Each block breaks one limit: method above 6, quality above 100, lossless other than 0 or 1.
    const WebpConverter::ConfigBlock outOfRange[] = {
        [](webp::Config& config) { config.method = 7; },
        [](webp::Config& config) { config.quality = 101; },
        [](webp::Config& config) { config.lossless = 2; },
    };
    for (const auto& block : outOfRange) {
        std::optional<WebpError> error;
        const auto data =
            WebpConverter::convertImageToWebP(imageOf(testPattern(8, 8, false)), block, &error);
        EXPECT_FALSE(data);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain, "cn.orvane.MenuviaPro.errorDomain");
        EXPECT_EQ(error->code, -101);
        EXPECT_EQ(error->localizedDescription,
                  "One or more configuration parameters are beyond their valid ranges.");
    }
}

// WebP cannot hold a side longer than 16383 pixels: no data and no error object, never an
// empty file's worth of nothing.
TEST_F(WebpConverterTest, APictureTooWideForWebpGivesNoData) {
    std::optional<WebpError> error;
    // 16384 is one past the side limit; a null result with no error object separates this case
    // from the configuration failure above.
    const auto data = WebpConverter::convertImageToWebP(imageOf(testPattern(16384, 1, false)),
                                                        webpConfigBlock, &error);
    EXPECT_FALSE(data);
    EXPECT_FALSE(error);
}

}  // namespace
}  // namespace menuvia::testing
