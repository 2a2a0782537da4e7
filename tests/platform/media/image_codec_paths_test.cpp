#include <gtest/gtest.h>
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstddef>
#include <cstdlib>
#include <functional>

#include "platform/image.h"
#include "tests/platform/media/image_fixtures.h"

// The readers' and writers' less common routes: JPEG files that are progressive, grey or CMYK
// (which take other ways through the decoder than the baseline colour files stb writes), and
// bitmaps whose rows are padded, which the writers read in place without copying them first.

namespace menuvia::testing {
namespace {

using platform::AlphaInfo;
using platform::Bitmap;
using platform::ImageFormat;

constexpr int kWidth = 37;
constexpr int kHeight = 23;

struct JpegLayout {
    J_COLOR_SPACE input = JCS_RGB;
    int components = 3;
    bool progressive = false;
    bool adobeMarker = true;  // CMYK only: Adobe stores the components inverted
    int restartRows = 0;
};

// Writes samples (rows packed, `layout.components` a pixel) with libjpeg itself.
Bytes jpegFromLibjpeg(const std::vector<std::uint8_t>& samples, const JpegLayout& layout) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = layout.components;
    info.in_color_space = layout.input;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    if (layout.input == JCS_CMYK) {
        info.write_Adobe_marker = layout.adobeMarker ? TRUE : FALSE;
    }
    if (layout.progressive) {
        jpeg_simple_progression(&info);
    }
    info.restart_in_rows = layout.restartRows;
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(std::size_t(kWidth) * std::size_t(layout.components));
    while (info.next_scanline < info.image_height) {
        const std::size_t offset = std::size_t(info.next_scanline) * row.size();
        std::copy_n(samples.begin() + std::ptrdiff_t(offset), row.size(), row.begin());
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// The samples a file of the layout needs to show `rgb`.
std::vector<std::uint8_t> samplesShowing(const Bitmap& rgb, const JpegLayout& layout) {
    std::vector<std::uint8_t> samples;
    for (int y = 0; y < rgb.height; ++y) {
        for (int x = 0; x < rgb.width; ++x) {
            const std::uint8_t* pixel = rgb.row(y) + std::size_t(x) * 3;
            if (layout.components == 1) {
                samples.push_back(pixel[0]);
            } else if (layout.components == 3) {
                samples.insert(samples.end(), pixel, pixel + 3);
            } else if (layout.adobeMarker) {  // inverted ink, no black
                samples.insert(samples.end(), {pixel[0], pixel[1], pixel[2], 255});
            } else {
                samples.insert(samples.end(),
                               {std::uint8_t(255 - pixel[0]), std::uint8_t(255 - pixel[1]),
                                std::uint8_t(255 - pixel[2]), 0});
            }
        }
    }
    return samples;
}

// The test pattern in grey (every component the first one's value) or in colour.
Bitmap expectedPicture(bool grey) {
    Bitmap picture = testPattern(kWidth, kHeight, false);
    if (grey) {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                std::uint8_t* pixel = picture.row(y) + std::size_t(x) * 3;
                pixel[1] = pixel[2] = pixel[0];
            }
        }
    }
    return picture;
}

struct JpegCase {
    std::string name;
    JpegLayout layout;

    friend void PrintTo(const JpegCase& value, std::ostream* out) { *out << value.name; }
};

std::vector<JpegCase> jpegCases() {
    return {
        {"Baseline", {}},
        {"Progressive", {.progressive = true}},
        {"RestartIntervals", {.restartRows = 1}},
        {"Grey", {.input = JCS_GRAYSCALE, .components = 1}},
        {"GreyProgressive", {.input = JCS_GRAYSCALE, .components = 1, .progressive = true}},
        {"CmykAdobe", {.input = JCS_CMYK, .components = 4}},
        {"CmykPlain", {.input = JCS_CMYK, .components = 4, .adobeMarker = false}},
        {"CmykProgressive", {.input = JCS_CMYK, .components = 4, .progressive = true}},
    };
}

class JpegRoutes : public ::testing::TestWithParam<JpegCase> {};

TEST_P(JpegRoutes, DecodeToTheRgbPictureTheFileShows) {
    const JpegLayout& layout = GetParam().layout;
    const Bitmap expected = expectedPicture(layout.components == 1);
    const Bytes file = jpegFromLibjpeg(samplesShowing(expected, layout), layout);
    std::string error;
    std::optional<Bitmap> decoded = platform::decodeImage(file, &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_TRUE(decoded->isValid());
    EXPECT_EQ(decoded->width, kWidth);
    EXPECT_EQ(decoded->height, kHeight);
    EXPECT_EQ(decoded->alphaInfo, AlphaInfo::None);
    // Quality 100; colour files are chroma-subsampled, so edges of the pattern may blur a bit.
    EXPECT_LE(maxDifference(*decoded, expected), 24);
    EXPECT_LE(meanDifference(*decoded, expected), 2.0);
}

TEST_P(JpegRoutes, FileCutInHalfIsTruncated) {
    const JpegLayout& layout = GetParam().layout;
    Bytes file = jpegFromLibjpeg(samplesShowing(expectedPicture(false), layout), layout);
    file.resize(file.size() / 2);
    std::string error;
    EXPECT_FALSE(platform::decodeImage(file, &error));
    EXPECT_NE(error.find("truncated"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Image, JpegRoutes, ::testing::ValuesIn(jpegCases()),
                         [](const auto& test) { return test.param.name; });

// A progressive JPEG whose header claims the largest picture needs more memory for its
// coefficients than a picture may take: the refusal says so in words a person understands,
// not in the library's own ("Backing store not supported").
TEST(JpegMemoryLimit, IsRefusedInPlainWords) {
    const JpegLayout layout{.progressive = true};
    Bytes file = jpegFromLibjpeg(samplesShowing(expectedPicture(false), layout), layout);
    for (std::size_t i = 2; i + 9 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xC2) {  // progressive start of frame
            file[i + 5] = file[i + 7] = 0x40;          // 16384 x 16384
            file[i + 6] = file[i + 8] = 0x00;
            break;
        }
    }
    std::string error;
    EXPECT_FALSE(platform::decodeImage(file, &error));
    EXPECT_NE(error.find("16384 x 16384 pixels"), std::string::npos) << error;
    EXPECT_NE(error.find("more than the 512 MiB of memory"), std::string::npos) << error;
    EXPECT_FALSE(platform::jpegFromImageData(file, {}, &error));
    EXPECT_NE(error.find("too large to read"), std::string::npos) << error;
}

// The pattern in a bitmap whose rows are longer than its pixels, the padding filled with a
// value no pixel of the pattern has in that place.
Bitmap withPaddedRows(const Bitmap& packed) {
    constexpr std::size_t kPadding = 13;
    Bitmap padded = packed;
    padded.bytesPerRow = packed.bytesPerRow + kPadding;
    padded.pixels.assign(padded.bytesPerRow * std::size_t(packed.height), 0xA5);
    for (int y = 0; y < packed.height; ++y) {
        std::copy_n(packed.row(y), packed.bytesPerRow, padded.row(y));
    }
    return padded;
}

struct PaddedCase {
    std::string name;
    ImageFormat format;
    bool alpha;
    int maxError;

    friend void PrintTo(const PaddedCase& value, std::ostream* out) { *out << value.name; }
};

class PaddedRows : public ::testing::TestWithParam<PaddedCase> {};

TEST_P(PaddedRows, AreWrittenAsTheSamePicture) {
    const PaddedCase& c = GetParam();
    const Bitmap packed = testPattern(kWidth, kHeight, c.alpha);
    const Bitmap padded = withPaddedRows(packed);
    ASSERT_TRUE(padded.isValid());
    std::string error;
    auto fromPadded = platform::encodeImage(padded, c.format, {}, &error);
    ASSERT_TRUE(fromPadded) << error;
    auto fromPacked = platform::encodeImage(packed, c.format, {}, &error);
    ASSERT_TRUE(fromPacked) << error;
    EXPECT_EQ(*fromPadded, *fromPacked);
    std::optional<Bitmap> decoded = platform::decodeImage(*fromPadded, &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_LE(maxDifference(*decoded, packed), c.maxError);
}

INSTANTIATE_TEST_SUITE_P(Image, PaddedRows,
                         ::testing::Values(PaddedCase{"Png", ImageFormat::PNG, false, 0},
                                           PaddedCase{"PngAlpha", ImageFormat::PNG, true, 0},
                                           PaddedCase{"Jpeg", ImageFormat::JPEG, false, 40},
                                           PaddedCase{"TiffAlpha", ImageFormat::TIFF, true, 0}),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace menuvia::testing
