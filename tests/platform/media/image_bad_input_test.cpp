/*
 * Builds empty, truncated and size-lying images in each supported format and checks that
 * decodeImage and readImageProperties refuse them with an error containing a given phrase.
 * Size-lying files start as a valid encoding of a 37 x 23 test pattern. Their width and height
 * fields are overwritten in place, with the PNG header checksum recomputed, so the reader meets a
 * well-formed header whose data cannot fill the canvas. Each bad input is checked three ways: the
 * error text, agreement between reading headers from memory and from a source, and the peak memory
 * of decoding in a forked child.
 */
#include <gtest/gtest.h>
#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>

#include "platform/image.h"
#include "platform/task.h"
#include "tests/platform/media/child_peak.h"
#include "tests/platform/media/image_fixtures.h"
#include "tests/support/scratch_folder.h"

// Damaged, empty, lying and oversized files: each gives a clear error and no image, and none
// makes the reader take memory for pixels the file cannot hold.

namespace menuvia::testing {
namespace {

using platform::Bitmap;

Bitmap pattern(bool alpha = false) {
    return testPattern(37, 23, alpha);
}

Bytes firstBytes(Bytes bytes, std::size_t count) {
    bytes.resize(count);
    return bytes;
}

Bytes firstHalf(const Bytes& bytes) {
    return firstBytes(bytes, bytes.size() / 2);
}

// Most significant byte first: 20000 in four bytes is written as 00 00 4E 20.
void putBigEndian(Bytes& bytes, std::size_t offset, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes[offset + std::size_t(i)] = std::uint8_t(value >> (8 * (size - 1 - i)));
    }
}

// Least significant byte first: 20000 in two bytes is written as 20 4E.
void putLittleEndian(Bytes& bytes, std::size_t offset, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes[offset + std::size_t(i)] = std::uint8_t(value >> (8 * i));
    }
}

// A real PNG whose header (with a correct checksum) announces another size.
Bytes pngClaiming(std::uint32_t width, std::uint32_t height) {
    Bytes bytes = pngFromStb(pattern());
    // The header chunk follows the 8-byte signature, with its length at 8, its type at 12 and its
    // 13 data bytes from 16, width and height first. Its checksum at 29 covers the 17 bytes of
    // type and data.
    putBigEndian(bytes, 16, width, 4);
    putBigEndian(bytes, 20, height, 4);
    putBigEndian(bytes, 29, std::uint32_t(crc32(0, bytes.data() + 12, 17)), 4);
    return bytes;
}

Bytes jpegClaiming(std::uint32_t width, std::uint32_t height) {
    Bytes bytes = jpegFromStb(pattern(), 90);
    // Only the first baseline start-of-frame marker is patched. After the marker come a two-byte
    // length and one byte of precision, so height lies at i + 5 and width at i + 7; i + 9 < size
    // keeps both inside the buffer.
    for (std::size_t i = 2; i + 9 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {  // start of frame
            putBigEndian(bytes, i + 5, height, 2);
            putBigEndian(bytes, i + 7, width, 2);
            break;
        }
    }
    return bytes;
}

Bytes gifClaiming(std::uint32_t width, std::uint32_t height) {
    Bytes bytes = gifFromGiflib(GifFrame{});
    // This offset holds only if the fixture writes a 16-entry global colour table and nothing
    // between it and the first image descriptor. There, width and height follow a separator byte
    // and two two-byte position fields.
    constexpr std::size_t kDescriptor = 13 + 3 * 16;  // after the screen and its colour table
    // Both the logical screen and the image itself announce the size, so both are changed.
    putLittleEndian(bytes, 6, width, 2);
    putLittleEndian(bytes, 8, height, 2);
    putLittleEndian(bytes, kDescriptor + 5, width, 2);
    putLittleEndian(bytes, kDescriptor + 7, height, 2);
    return bytes;
}

Bytes bmpClaiming(std::uint32_t width, std::uint32_t height) {
    Bytes bytes = bmpFromStb(pattern());
    // Width and height sit at 18 and 22 of the file, inside the information header, four bytes
    // each.
    putLittleEndian(bytes, 18, width, 4);
    putLittleEndian(bytes, 22, height, 4);
    return bytes;
}

// A compression field with its top bit set, which stb_image reads as rows stored as they are.
Bytes bmpWithStrangeCompressionClaiming(std::uint32_t width, std::uint32_t height) {
    Bytes bytes = bmpClaiming(width, height);
    putLittleEndian(bytes, 30, 0xAE4D4200, 4);
    return bytes;
}

// A TIFF whose first row is written and whose other rows are missing.
Bytes tiffClaiming(std::uint32_t width, std::uint32_t height) {
    auto path = scratchPath("claiming.tif");
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
    // Only one row of width times three bytes is written, one row per strip. For 12000 pixels
    // wide, the file holds 36000 bytes of pixels against 432 million announced.
    std::vector<std::uint8_t> row(std::size_t(width) * 3, 0x55);
    TIFFWriteScanline(tiff, row.data(), 0, 0);
    TIFFClose(tiff);
    Bytes bytes = readBytes(path);
    std::filesystem::remove(path);
    return bytes;
}

// A lossless WebP whose header announces another size (14 bits each for width - 1 and height - 1
// after the signature byte, then the alpha bit and the version).
Bytes losslessWebpClaiming(std::uint32_t width, std::uint32_t height) {
    Bytes bytes = webpFromLibwebp(pattern(true));
    constexpr std::size_t kSizeBits = 21;  // "RIFF", size, "WEBP", "VP8L", size, 0x2f
    // The top four bits of the little-endian field, alpha and version, lie in its last byte and
    // are kept. The size fields store one less than the size, so 16383 is stored as 16382, within
    // the 14-bit maximum of 16383.
    const std::uint32_t alphaAndVersion = bytes[kSizeBits + 3] & 0xF0;
    putLittleEndian(bytes, kSizeBits, (width - 1) | (height - 1) << 14 | alphaAndVersion << 24, 4);
    return bytes;
}

// One bad input: make builds its bytes when the case runs, and the decoder's error has to contain
// expectedError. PrintTo makes gtest show only the name.
struct BadInput {
    std::string name;
    std::function<Bytes()> make;
    std::string expectedError;

    friend void PrintTo(const BadInput& value, std::ostream* out) { *out << value.name; }
};

std::vector<BadInput> badInputs() {
    // The Huge cases expect refusal from the header's size alone. The Large ones, with a smaller
    // canvas, must pass that check and then fail with a truncation or format error instead.
    return {
        {"Empty", [] { return Bytes{}; }, "empty"},
        {"PlainText", [] { return Bytes{'h', 'e', 'l', 'l', 'o', '\n'}; }, "not an image"},
        {"PngSignatureOnly", [] { return firstBytes(pngFromStb(pattern()), 8); },
         "header is missing"},
        {"TruncatedPng", [] { return firstHalf(pngFromStb(pattern(true))); }, "truncated"},
        {"TruncatedJpeg", [] { return firstHalf(jpegFromStb(pattern(), 90)); }, "truncated"},
        {"TruncatedTiff",
         [] { return firstHalf(tiffFromLibtiff(pattern(true), 0, scratchPath("cut.tif"))); },
         "TIFF"},
        {"TruncatedGif", [] { return firstHalf(gifFromGiflib(GifFrame{})); }, "GIF"},
        {"TruncatedBmp", [] { return firstHalf(bmpFromStb(pattern())); }, "truncated"},
        {"TruncatedWebp", [] { return firstHalf(webpFromLibwebp(pattern(true))); }, "truncated"},
        {"TruncatedHeic", [] { return firstHalf(heicFromLibheif(pattern())); }, "HEIC"},
        {"HugePng", [] { return pngClaiming(20000, 20000); }, "too large"},
        {"HugeJpeg", [] { return jpegClaiming(20000, 20000); }, "too large"},
        {"HugeTiff", [] { return tiffClaiming(20000, 20000); }, "too large"},
        {"HugeGif", [] { return gifClaiming(20000, 20000); }, "too large"},
        {"HugeBmp", [] { return bmpClaiming(20000, 20000); }, "too large"},
        {"LargePngWithLittleData", [] { return pngClaiming(12000, 12000); }, "truncated"},
        {"LargeJpegWithLittleData", [] { return jpegClaiming(12000, 12000); }, "truncated"},
        {"LargeGifWithLittleData", [] { return gifClaiming(12000, 12000); }, "GIF"},
        {"LargeBmpWithLittleData", [] { return bmpClaiming(12000, 12000); }, "truncated"},
        {"LargeBmpWithStrangeCompression",
         [] { return bmpWithStrangeCompressionClaiming(12000, 12000); }, "truncated"},
        {"LargeTiffWithMissingRows", [] { return tiffClaiming(12000, 12000); }, "TIFF"},
        {"LosslessWebpClaimingTheLargestCanvas", [] { return losslessWebpClaiming(16383, 16383); },
         "16383 x 16383 pixels stored losslessly need more than the 512 MiB of memory"},
        {"ZeroWidthBmp", [] { return bmpClaiming(0, 23); }, "no pixels"},
    };
}

class BadImages : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadImages, DecodeReportsAClearError) {
    Bytes bytes = GetParam().make();
    std::string error;
    EXPECT_FALSE(platform::decodeImage(bytes, &error));
    EXPECT_NE(error.find(GetParam().expectedError), std::string::npos) << error;
}

// Bytes in memory as a source, the way a file is read.
class BytesSource final : public platform::ImageByteSource {
  public:
    // The source keeps a reference, so the bytes must outlive it.
    explicit BytesSource(const Bytes& bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    std::optional<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                                      std::string&) override {
        // A read past the end gives zero bytes, and a read across the end is cut short: size 100,
        // offset 90 and a 64-byte buffer give 10.
        const std::size_t count =
            offset >= bytes_.size() ? 0 : std::min(buffer.size(), bytes_.size() - offset);
        std::copy_n(bytes_.begin() + std::ptrdiff_t(offset), count, buffer.begin());
        return count;
    }

  private:
    const Bytes& bytes_;
};

// The headers read where they lie in a source say what they say in memory, in the same words.
TEST_P(BadImages, PropertiesFromASourceSayTheSame) {
    const Bytes bytes = GetParam().make();
    std::string inMemory;
    const auto expected = platform::readImageProperties(bytes, &inMemory);
    BytesSource source(bytes);
    std::string fromSource;
    const auto properties = platform::readImageProperties(source, &fromSource);
    ASSERT_EQ(properties.has_value(), expected.has_value());
    // The error text must match word for word, not only the outcome.
    EXPECT_EQ(fromSource, inMemory);
    if (properties) {
        EXPECT_EQ(properties->width, expected->width);
        EXPECT_EQ(properties->height, expected->height);
        EXPECT_EQ(properties->hasAlpha, expected->hasAlpha);
    }
}

TEST_P(BadImages, DecodeWithoutAnErrorSlotStillFailsQuietly) {
    // With no error slot given, the call must still return nothing, just as with one.
    EXPECT_FALSE(platform::decodeImage(GetParam().make()));
}

// Decodes in a child process and returns how far its peak memory rose above what it started
// with (in kilobytes), -1 when the damaged image was decoded after all, -2 when it crashed.
long peakGrowthOfDecoding(const Bytes& bytes) {
    const std::optional<ChildPeak> peak =
        peakOfWorkInChild([&bytes] { return platform::decodeImage(bytes).has_value(); });
    if (!peak) {
        return -2;
    }
    // A child that decoded the image reports -1 instead of its growth, so a decode that wrongly
    // succeeds is not mistaken for a small one.
    return peak->succeeded ? -1 : peak->growthKilobytes;
}

// The pixels these headers announce would take hundreds of megabytes; a reader that claims
// them before finding the data missing shows in the peak memory of the process.
TEST_P(BadImages, DecodeTakesNoMemoryForPixelsThatAreNotThere) {
    long growth = peakGrowthOfDecoding(GetParam().make());
    EXPECT_NE(growth, -2) << "the reader crashed";
    EXPECT_NE(growth, -1) << "the damaged image was decoded";
    // 100 MiB is far below the pixels these headers announce: 12000 x 12000 at three bytes a pixel
    // is already 432 million bytes.
    constexpr long kGrowthKilobytes = 100L * 1024;
    EXPECT_LT(growth, kGrowthKilobytes);
}

// Test names come from each input's name, so names must be unique and made only of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Image, BadImages, ::testing::ValuesIn(badInputs()),
                         [](const auto& test) { return test.param.name; });

TEST(AnimatedWebp, IsRefusedWithAClearError) {
    std::filesystem::path folder = scratchPath("animation");
    std::filesystem::create_directories(folder);
    writeBytes(folder / "one.png", pngFromStb(pattern()));
    writeBytes(folder / "two.png", pngFromStb(pattern(true)));
    platform::TaskOptions options;
    options.captureOutput = true;
    // The animated file is built from two PNG frames by the img2webp tool, which must be
    // installed; without it, the test stops at the assertion below.
    platform::TaskResult made =
        platform::runTask("/usr/bin/img2webp",
                          {"-lossless", (folder / "one.png").string(),
                           (folder / "two.png").string(), "-o", (folder / "both.webp").string()},
                          options);
    ASSERT_TRUE(made.succeeded()) << "img2webp (package webp): " << made.launchError
                                  << made.standardError;
    std::string error;
    EXPECT_FALSE(platform::decodeImage(readBytes(folder / "both.webp"), &error));
    EXPECT_NE(error.find("animated WebP"), std::string::npos) << error;
}

TEST(ImageProperties, RefuseWhatTheDecoderRefuses) {
    std::string error;
    EXPECT_FALSE(platform::readImageProperties(pngClaiming(20000, 20000), &error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    EXPECT_FALSE(platform::readImageProperties(Bytes{}, &error));
    EXPECT_NE(error.find("empty"), std::string::npos) << error;
}

// A header this large with no pixel data behind it still gives its width and height, since reading
// properties needs no pixel data.
TEST(ImageProperties, ReadTheHeaderOfALargeImageWithoutItsData) {
    std::optional<platform::ImageProperties> properties =
        platform::readImageProperties(pngClaiming(12000, 9000));
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->width, 12000);
    EXPECT_EQ(properties->height, 9000);
}

TEST(ImageFormatDetection, GoesByContentNotByName) {
    EXPECT_EQ(platform::detectImageFormat(jpegFromStb(pattern(), 90)), platform::ImageFormat::JPEG);
    EXPECT_EQ(platform::detectImageFormat(pngFromStb(pattern())), platform::ImageFormat::PNG);
    // The two bytes of a BMP signature alone are not enough to name the format.
    EXPECT_EQ(platform::detectImageFormat(Bytes{'B', 'M'}), platform::ImageFormat::Unknown);
    EXPECT_EQ(platform::imageFormatForExtension("JPG"), platform::ImageFormat::JPEG);
    // Extensions match without regard to case, with or without a leading dot.
    EXPECT_EQ(platform::imageFormatForExtension(".tiff"), platform::ImageFormat::TIFF);
    EXPECT_EQ(platform::imageFormatForExtension("txt"), platform::ImageFormat::Unknown);
}

}  // namespace
}  // namespace menuvia::testing
