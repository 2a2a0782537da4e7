/*
 * Tests the pixel layout helpers: componentOffsets and bitsPerPixel map each AlphaInfo and
 * ByteOrder to byte positions and pixel size, convertBitmap moves colour and alpha between
 * layouts, and makeBitmap sizes new bitmaps within limits. The offset cases give the expected
 * position of each component, with -1 where the layout has none. The conversion cases build
 * one-pixel bitmaps with onePixel and compare their bytes exactly, and the round trip through the
 * native premultiplied BGRA layout is allowed an error of one per channel.
 */
#include <gtest/gtest.h>

#include "platform/image.h"
#include "tests/platform/media/image_fixtures.h"

namespace menuvia::testing {
namespace {

using platform::AlphaInfo;
using platform::Bitmap;
using platform::ByteOrder;

// One expected layout: where red, green, blue and alpha sit in a pixel, with -1 for a component
// the layout lacks, and the pixel's size in bits.
struct OffsetCase {
    AlphaInfo alphaInfo;
    ByteOrder byteOrder;
    platform::ComponentOffsets offsets;
    int bitsPerPixel;
};

class ComponentLayout : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(ComponentLayout, PlacesEachComponent) {
    const OffsetCase& c = GetParam();
    platform::ComponentOffsets at = platform::componentOffsets(c.alphaInfo, c.byteOrder);
    EXPECT_EQ(at.red, c.offsets.red);
    EXPECT_EQ(at.green, c.offsets.green);
    EXPECT_EQ(at.blue, c.offsets.blue);
    EXPECT_EQ(at.alpha, c.offsets.alpha);
    // bitsPerPixel takes only the alpha info, so the Little32 cases expect the same 32 bits as
    // their Default counterparts.
    EXPECT_EQ(platform::bitsPerPixel(c.alphaInfo), c.bitsPerPixel);
}

// Little32 reverses the four bytes of the Default word, so byte i moves to 3 - i.
// PremultipliedFirst goes from {1, 2, 3, 0} to {2, 1, 0, 3}, and Last goes from {0, 1, 2, 3} to
// {3, 2, 1, 0}. NoneSkipLast still takes 32 bits although it has no alpha, and Only holds alpha
// alone in 8 bits.
INSTANTIATE_TEST_SUITE_P(
    Image, ComponentLayout,
    ::testing::Values(
        OffsetCase{AlphaInfo::None, ByteOrder::Default, {0, 1, 2, -1}, 24},
        OffsetCase{AlphaInfo::PremultipliedLast, ByteOrder::Default, {0, 1, 2, 3}, 32},
        OffsetCase{AlphaInfo::PremultipliedFirst, ByteOrder::Default, {1, 2, 3, 0}, 32},
        OffsetCase{AlphaInfo::Last, ByteOrder::Default, {0, 1, 2, 3}, 32},
        OffsetCase{AlphaInfo::First, ByteOrder::Default, {1, 2, 3, 0}, 32},
        OffsetCase{AlphaInfo::NoneSkipLast, ByteOrder::Default, {0, 1, 2, -1}, 32},
        OffsetCase{AlphaInfo::NoneSkipFirst, ByteOrder::Default, {1, 2, 3, -1}, 32},
        OffsetCase{AlphaInfo::Only, ByteOrder::Default, {-1, -1, -1, 0}, 8},
        // The platform's usual layout: premultiplied ARGB words stored little-endian (BGRA).
        OffsetCase{AlphaInfo::PremultipliedFirst, ByteOrder::Little32, {2, 1, 0, 3}, 32},
        OffsetCase{AlphaInfo::Last, ByteOrder::Little32, {3, 2, 1, 0}, 32},
        OffsetCase{AlphaInfo::NoneSkipFirst, ByteOrder::Little32, {2, 1, 0, -1}, 32}));

// Dereferences makeBitmap's result unchecked, so it suits only sizes makeBitmap accepts. The given
// bytes replace the buffer whole and must be one pixel of the layout.
Bitmap onePixel(AlphaInfo alphaInfo, std::vector<std::uint8_t> bytes) {
    Bitmap bitmap = *platform::makeBitmap(1, 1, alphaInfo);
    bitmap.pixels = std::move(bytes);
    return bitmap;
}

struct ConversionCase {
    std::string name;
    Bitmap source;
    AlphaInfo target;
    ByteOrder order;
    std::vector<std::uint8_t> expected;

    // Lets gtest print a case by its name rather than dumping its bitmap.
    friend void PrintTo(const ConversionCase& value, std::ostream* out) { *out << value.name; }
};

class ConvertPixels : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConvertPixels, MovesComponentsAndAlpha) {
    const ConversionCase& c = GetParam();
    Bitmap converted = platform::convertBitmap(c.source, c.target, c.order);
    EXPECT_EQ(converted.alphaInfo, c.target);
    EXPECT_EQ(converted.byteOrder, c.order);
    EXPECT_EQ(converted.pixels, c.expected);
}

// Worked numbers: 200, 100, 50 at alpha 128 premultiply to 100, 50, 25 (c * 128 / 255), which
// Little32 stores as B, G, R, A: 25, 50, 100, 128. The reverse gives 100 * 255 / 128 ≈ 199. Zero
// alpha stays all zero instead of dividing. Opaque pixels gain alpha 255, dropping alpha leaves
// the colour premultiplied as if over black, and a skip byte is written as 255.
INSTANTIATE_TEST_SUITE_P(
    Image, ConvertPixels,
    ::testing::Values(ConversionCase{"StraightToPremultipliedBgra",
                                     onePixel(AlphaInfo::Last, {200, 100, 50, 128}),
                                     AlphaInfo::PremultipliedFirst,
                                     ByteOrder::Little32,
                                     {25, 50, 100, 128}},
                      ConversionCase{"PremultipliedToStraight",
                                     onePixel(AlphaInfo::PremultipliedLast, {100, 50, 25, 128}),
                                     AlphaInfo::Last,
                                     ByteOrder::Default,
                                     {199, 100, 50, 128}},
                      ConversionCase{"TransparentPremultipliedToStraight",
                                     onePixel(AlphaInfo::PremultipliedLast, {0, 0, 0, 0}),
                                     AlphaInfo::First,
                                     ByteOrder::Default,
                                     {0, 0, 0, 0}},
                      ConversionCase{"OpaqueGainsFullAlpha",
                                     onePixel(AlphaInfo::None, {1, 2, 3}),
                                     AlphaInfo::First,
                                     ByteOrder::Default,
                                     {255, 1, 2, 3}},
                      ConversionCase{"StraightDropsAlphaOverBlack",
                                     onePixel(AlphaInfo::Last, {200, 100, 50, 128}),
                                     AlphaInfo::None,
                                     ByteOrder::Default,
                                     {100, 50, 25}},
                      ConversionCase{"SkipByteIsFilled",
                                     onePixel(AlphaInfo::None, {1, 2, 3}),
                                     AlphaInfo::NoneSkipLast,
                                     ByteOrder::Default,
                                     {1, 2, 3, 255}}),
    [](const auto& test) { return test.param.name; });

// 37 x 23 is an odd size, yet native rows are exactly 37 * 4 = 148 bytes. Premultiplying and then
// unpremultiplying rounds twice, hence the tolerance of 1.
TEST(ConvertBitmap, RoundTripsThroughThePlatformLayout) {
    Bitmap pattern = testPattern(37, 23, true);
    Bitmap native =
        platform::convertBitmap(pattern, AlphaInfo::PremultipliedFirst, ByteOrder::Little32);
    EXPECT_EQ(native.bytesPerRow, 37u * 4u);
    EXPECT_LE(maxDifference(platform::convertBitmap(native, AlphaInfo::Last), pattern), 1);
}

// A row of 2 bytes cannot hold 4 pixels, so isValid fails. convertBitmap then gives an empty pixel
// buffer.
TEST(ConvertBitmap, GivesNothingForAnInvalidBitmap) {
    Bitmap broken = testPattern(4, 4, false);
    broken.bytesPerRow = 2;
    EXPECT_FALSE(broken.isValid());
    EXPECT_TRUE(platform::convertBitmap(broken, AlphaInfo::Last).pixels.empty());
}

// A zero side and a 20000 x 20000 request give no bitmap. For 3 x 2 NoneSkipFirst, 4 bytes a pixel
// gives 12-byte rows and 24 bytes in all.
TEST(MakeBitmap, RefusesSizesBeyondTheLimits) {
    EXPECT_FALSE(platform::makeBitmap(0, 5, AlphaInfo::None));
    EXPECT_FALSE(platform::makeBitmap(20000, 20000, AlphaInfo::Last));
    EXPECT_FALSE(platform::makeBitmap(platform::kMaxImageSide + 1, 1, AlphaInfo::None));
    std::optional<Bitmap> bitmap = platform::makeBitmap(3, 2, AlphaInfo::NoneSkipFirst);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->bytesPerRow, 12u);
    EXPECT_EQ(bitmap->pixels.size(), 24u);
}

}  // namespace
}  // namespace menuvia::testing
