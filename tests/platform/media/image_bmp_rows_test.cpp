/*
 * Writes uncompressed BMP files in many layouts from a test pattern. Converting one from a byte
 * source a row at a time must give the same JPEG and PNG bytes as decoding the whole file and
 * encoding the bitmap, with no single read above 64 KiB. bmpFile lays out the file header, the
 * information header, masks when they follow it, the palette and the padded rows. expectedPixels
 * gives the reference pixels, from stb_image or, where stb_image would read colours the file does
 * not hold, from the palette itself. A second suite damages these files and requires both roads to
 * fail with the same error text.
 */
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/image.h"
#include "tests/platform/media/image_byte_io_fakes.h"
#include "tests/platform/media/image_fixtures.h"

// BMP stored as it is, in every layout stb_image reads (palettes of 1, 4 and 8 bits, 16 and 32
// bits with and without bit fields and alpha, 24 bits; each header version, the oldest one of 12
// bytes too; rows top down and bottom up), is converted a row at a time into the files the whole
// picture gives.

namespace menuvia::testing {
namespace {

using platform::Bitmap;
using platform::ImageFormat;

// The compression value saying that pixel masks are given in the file; 0 means pixels stored as
// they are, with default masks.
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kOldestHeader = 12;  // 16-bit width and height, palette entries of 3 bytes

// Describes one layout; the defaults are 24 bits, a 40-byte header, no compression and rows stored
// bottom up.
struct BmpLayout {
    std::string name;
    int bits = 24;
    std::uint32_t infoSize = 40;
    std::uint32_t compression = 0;
    std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha of 16- and 32-bit pixels
    // Top-down rows are written as a negative height.
    bool topDown = false;
    bool alpha = false;      // the picture has transparent parts
    bool zeroAlpha = false;  // 32 bits stored as they are: the fourth byte is zero throughout
    int colours = 0;         // entries of a palette; 0 for one entry for every index

    bool oldestHeader() const { return infoSize == kOldestHeader; }
    // Oldest-header entries hold blue, green and red; later headers add a fourth byte, left zero.
    std::size_t paletteEntrySize() const { return oldestHeader() ? 3 : 4; }

    friend void PrintTo(const BmpLayout& layout, std::ostream* out) { *out << layout.name; }
};

void put(Bytes& bytes, std::size_t offset, std::uint32_t value, int size = 4) {
    for (int i = 0; i < size; ++i) {
        bytes[offset + std::size_t(i)] = std::uint8_t(value >> (8 * i));
    }
}

std::array<std::uint8_t, 3> paletteColour(std::uint32_t index) {
    // Each component wraps to a byte: index 7 gives 3, 178 and 255.
    return {std::uint8_t(index * 37), std::uint8_t(255 - index * 11), std::uint8_t(index * 73)};
}

std::uint32_t paletteIndex(int x, int y, int bits) {
    // With 1 bit, x = 1 and y = 0 give 7 % 2 = 1; with 8 bits, indices reach past the end of a
    // 16-colour palette.
    return std::uint32_t(x * 7 + y * 3) % (1U << bits);
}

// A component's highest bits where its mask lies.
std::uint32_t packMasked(const std::uint8_t* rgba, const std::array<std::uint32_t, 4>& masks) {
    std::uint32_t value = 0;
    for (std::size_t channel = 0; channel < 4; ++channel) {
        const std::uint32_t mask = masks[channel];
        if (mask != 0) {
            const int bits = std::popcount(mask);
            // Shifting binds tighter than &, so the component's top bits are moved up to the
            // mask's lowest bit and then clipped to the mask. For example, red 200 under 0xf800
            // keeps 5 bits: 200 >> 3 = 25, and 25 << 11 gives 0xC800. Masks are taken to be
            // contiguous.
            value |= std::uint32_t(rgba[channel] >> (8 - bits)) << std::countr_zero(mask) & mask;
        }
    }
    return value;
}

void storeRow(const BmpLayout& layout, const Bitmap& rgba, int y, std::uint8_t* stored) {
    for (int x = 0; x < rgba.width; ++x) {
        const std::uint8_t* pixel = rgba.row(y) + 4 * std::size_t(x);
        const auto bits = std::size_t(layout.bits);
        // Palette pixels ignore the picture's colour: the index comes from paletteIndex, and
        // palettePixels recomputes the same index for the expected colours.
        if (layout.bits < 16) {
            const std::size_t bit = std::size_t(x) * bits;
            // Indices are packed from the high bits of each byte, so at 4 bits x = 1 fills the low
            // nibble of byte 0. The |= needs a zeroed row, which bmpFile's zero-filled buffer
            // provides.
            stored[bit / 8] |=
                std::uint8_t(paletteIndex(x, y, layout.bits) << (8 - bits - bit % 8));
        } else if (layout.bits == 24) {
            std::uint8_t* bgr = stored + std::size_t{3} * std::size_t(x);
            bgr[0] = pixel[2];
            bgr[1] = pixel[1];
            bgr[2] = pixel[0];
        } else {
            std::array<std::uint32_t, 4> masks = layout.masks;
            // Without bit fields, the masks are the defaults a reader assumes: 5-5-5 for 16 bits,
            // and 8-8-8 with alpha in the top byte for 32 bits.
            if (layout.compression != kBitFields) {
                masks = layout.bits == 16
                            ? std::array<std::uint32_t, 4>{0x7c00, 0x3e0, 0x1f, 0}
                            : std::array<std::uint32_t, 4>{0xff0000, 0xff00, 0xff, 0xff000000};
            }
            std::uint32_t value = packMasked(pixel, masks);
            if (layout.zeroAlpha) {
                // The alpha bits are cleared from the packed value, giving a file whose fourth
                // byte is zero throughout.
                value &= ~masks[3];
            }
            for (std::size_t i = 0; i < bits / 8; ++i) {
                stored[std::size_t(x) * bits / 8 + i] = std::uint8_t(value >> (8 * i));
            }
        }
    }
}

// The file as the layout stores the test pattern; headers of 108 and 124 bytes carry their
// masks within, smaller ones after them.
std::uint32_t paletteEntries(const BmpLayout& layout) {
    // 8 bits with colours = 16 gives 16 entries, 4 bits with no count set gives 16, and 16 bits or
    // more give none.
    if (layout.bits >= 16) {
        return 0;
    }
    return layout.colours > 0 ? std::uint32_t(layout.colours) : 1U << layout.bits;
}

void putInformationHeader(const BmpLayout& layout, const Bitmap& rgba, Bytes& bytes) {
    put(bytes, 14, layout.infoSize);
    // The oldest header has 16-bit width and height, planes and bit count only: no compression, no
    // masks and no negative height, so none of its layouts is top down.
    if (layout.oldestHeader()) {
        put(bytes, 18, std::uint32_t(rgba.width), 2);
        put(bytes, 20, std::uint32_t(rgba.height), 2);
        put(bytes, 22, 1, 2);
        put(bytes, 24, std::uint32_t(layout.bits), 2);
        return;
    }
    put(bytes, 18, std::uint32_t(rgba.width));
    // 23 rows stored top down are written as 0xFFFFFFE9.
    put(bytes, 22, std::uint32_t(layout.topDown ? -rgba.height : rgba.height));
    put(bytes, 26, 1, 2);
    put(bytes, 28, std::uint32_t(layout.bits), 2);
    put(bytes, 30, layout.compression);
    // Headers below 108 bytes carry three bit-field masks after themselves, from offset 14 +
    // infoSize. Headers of 108 and 124 bytes hold four masks inside, at offset 54, written whether
    // or not bit fields are used.
    const bool masksAfter = layout.compression == kBitFields && layout.infoSize < 108;
    const std::size_t masksAt = masksAfter ? 14 + layout.infoSize : 54;
    for (std::size_t channel = 0; channel < (masksAfter ? 3U : 4U); ++channel) {
        if (layout.infoSize >= 108 || masksAfter) {
            put(bytes, masksAt + 4 * channel, layout.masks[channel]);
        }
    }
}

Bytes bmpFile(const BmpLayout& layout, const Bitmap& rgba) {
    const bool masksAfter = layout.compression == kBitFields && layout.infoSize < 108;
    const std::size_t entrySize = layout.paletteEntrySize();
    const std::size_t paletteSize = entrySize * paletteEntries(layout);
    const std::size_t pixelOffset = 14 + layout.infoSize + (masksAfter ? 12 : 0) + paletteSize;
    // Each row is padded to a multiple of four bytes: 37 pixels at 4 bits are 148 bits, rounded up
    // to 160 bits or 20 bytes; at 24 bits they are 111 bytes, padded to 112.
    const std::size_t stride = (std::size_t(rgba.width) * std::size_t(layout.bits) + 31) / 32 * 4;
    // The zero fill provides the padding, and the cleared rows that storeRow ORs palette indices
    // into.
    Bytes bytes(pixelOffset + stride * std::size_t(rgba.height), 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(bytes, 2, std::uint32_t(bytes.size()));
    put(bytes, 10, std::uint32_t(pixelOffset));
    putInformationHeader(layout, rgba, bytes);
    for (std::uint32_t index = 0; index < paletteSize / entrySize; ++index) {
        const auto colour = paletteColour(index);
        // The palette ends right where the pixels begin, with each entry stored blue, green, red.
        const std::size_t at = pixelOffset - paletteSize + entrySize * index;
        bytes[at] = colour[2];
        bytes[at + 1] = colour[1];
        bytes[at + 2] = colour[0];
    }
    for (int y = 0; y < rgba.height; ++y) {
        const int stored = layout.topDown ? y : rgba.height - 1 - y;
        storeRow(layout, rgba, y, bytes.data() + pixelOffset + stride * std::size_t(stored));
    }
    return bytes;
}

Bytes bmpFile(const BmpLayout& layout, int width, int height) {
    Bitmap rgba = testPattern(width, height, true);
    // Unless the layout has alpha, every pixel is made opaque, so the expected pixels carry no
    // transparency.
    if (!layout.alpha) {
        for (std::size_t i = 3; i < rgba.pixels.size(); i += 4) {
            rgba.pixels[i] = 0xff;
        }
    }
    return bmpFile(layout, rgba);
}

std::vector<BmpLayout> layouts() {
    constexpr std::array<std::uint32_t, 4> k565 = {0xf800, 0x07e0, 0x001f, 0};
    constexpr std::array<std::uint32_t, 4> k4444 = {0x0f00, 0x00f0, 0x000f, 0xf000};
    constexpr std::array<std::uint32_t, 4> k8888 = {0xff0000, 0xff00, 0xff, 0xff000000};
    // Six-bit channels at bits 20, 10 and 2, with gaps between them.
    constexpr std::array<std::uint32_t, 4> kSixBits = {0x3fU << 20, 0x3fU << 10, 0x3fU << 2, 0};
    return {
        {.name = "OneBitPalette", .bits = 1},
        {.name = "FourBitPaletteTopDown", .bits = 4, .topDown = true},
        {.name = "EightBitPalette", .bits = 8},
        {.name = "EightBitPaletteVersion5TopDown", .bits = 8, .infoSize = 124, .topDown = true},
        {.name = "EightBitPaletteOfSixteenColours", .bits = 8, .colours = 16},
        {.name = "Sixteen555", .bits = 16},
        {.name = "Sixteen555Version3", .bits = 16, .infoSize = 56, .topDown = true},
        {.name = "Sixteen565BitFieldsTopDown",
         .bits = 16,
         .compression = kBitFields,
         .masks = k565,
         .topDown = true},
        {.name = "Sixteen4444AlphaVersion4",
         .bits = 16,
         .infoSize = 108,
         .compression = kBitFields,
         .masks = k4444,
         .alpha = true},
        {.name = "TwentyFourTopDown", .bits = 24, .topDown = true},
        {.name = "TwentyFourVersion5", .bits = 24, .infoSize = 124},
        {.name = "ThirtyTwoFourthByteZero", .bits = 32, .zeroAlpha = true},
        {.name = "ThirtyTwoFourthByteZeroVersion4",
         .bits = 32,
         .infoSize = 108,
         .masks = k8888,
         .topDown = true,
         .zeroAlpha = true},
        {.name = "ThirtyTwoAlpha", .bits = 32, .alpha = true},
        {.name = "ThirtyTwoAlphaBitFieldsVersion5TopDown",
         .bits = 32,
         .infoSize = 124,
         .compression = kBitFields,
         .masks = k8888,
         .topDown = true,
         .alpha = true},
        {.name = "ThirtyTwoSixBitFieldsVersion4",
         .bits = 32,
         .infoSize = 108,
         .compression = kBitFields,
         .masks = kSixBits},
        {.name = "OneBitPaletteOldestHeader", .bits = 1, .infoSize = kOldestHeader},
        {.name = "FourBitPaletteOldestHeader", .bits = 4, .infoSize = kOldestHeader},
        {.name = "EightBitPaletteOldestHeader", .bits = 8, .infoSize = kOldestHeader},
        {.name = "EightBitPaletteOfSixteenColoursOldestHeader",
         .bits = 8,
         .infoSize = kOldestHeader,
         .colours = 16},
        {.name = "TwentyFourOldestHeader", .bits = 24, .infoSize = kOldestHeader},
    };
}

Bytes stbPixels(const Bytes& file, int& components) {
    int width = 0;
    int height = 0;
    // Asking for 0 components keeps stb_image's own count, which comes back in components; the
    // pointer is released with stbi_image_free.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(file.data(), int(file.size()), &width, &height, &components, 0),
        stbi_image_free);
    if (!pixels) {
        ADD_FAILURE() << "stb cannot read the file: " << stbi_failure_reason();
        return {};
    }
    return {pixels.get(),
            pixels.get() + std::size_t(width) * std::size_t(height) * std::size_t(components)};
}

// The palette's colours, black for indices past its last entry.
Bytes palettePixels(const BmpLayout& layout, int width, int height) {
    const std::uint32_t colours = paletteEntries(layout);
    Bytes pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t index = paletteIndex(x, y, layout.bits);
            const auto colour =
                index < colours ? paletteColour(index) : std::array<std::uint8_t, 3>{};
            pixels.insert(pixels.end(), colour.begin(), colour.end());
        }
    }
    return pixels;
}

// stb_image counts the oldest header's palette four entries short (two colours give it none and
// the wrong place for the pixels), taking the rest from memory the file never filled; where it
// reads the file's colours, they are the palette's.
void expectStbAgreesWhereItReadsThePalette(const BmpLayout& layout, const Bytes& file,
                                           const Bytes& expected, int width, int height) {
    const std::int64_t pixelOffset = file[10] | file[11] << 8;
    // Only two bytes of the offset are read, and the offsets here stay below 65536. The 38 is the
    // 26 bytes of file and oldest header plus the four 3-byte entries stb_image counts short. So
    // 1-bit palettes (offset 32) give -2 and are skipped, 4-bit ones (offset 74) give 12 of 16
    // colours, and 8-bit ones (offset 794) give 252 of 256.
    const std::int64_t stbColours = (pixelOffset - 38) / 3;
    if (stbColours <= 0) {
        return;
    }
    int components = 0;
    const Bytes stb = stbPixels(file, components);
    ASSERT_EQ(stb.size(), expected.size());
    std::size_t compared = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Only pixels whose index lies within what stb_image reads from the file are compared.
            if (paletteIndex(x, y, layout.bits) < std::uint64_t(stbColours)) {
                const std::size_t at = 3 * (std::size_t(y) * std::size_t(width) + std::size_t(x));
                ASSERT_TRUE(std::equal(&stb[at], &stb[at] + 3, &expected[at]))
                    << "pixel " << x << ", " << y;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 0U);
}

// What stb_image reads; for a palette with fewer colours than its indices, whose missing
// colours stb_image takes from memory the file never filled, the palette's colours and black,
// and so for the oldest header's palettes, which stb_image counts short.
Bytes expectedPixels(const BmpLayout& layout, const Bytes& file, int width, int height) {
    if (layout.oldestHeader() && layout.bits < 16) {
        Bytes expected = palettePixels(layout, width, height);
        expectStbAgreesWhereItReadsThePalette(layout, file, expected, width, height);
        return expected;
    }
    // For a palette shorter than its indices, stb_image is not consulted: the expected colours are
    // the palette's, and black past its end.
    if (layout.colours != 0) {
        return palettePixels(layout, width, height);
    }
    int components = 0;
    return stbPixels(file, components);
}

class BmpLayouts : public ::testing::TestWithParam<BmpLayout> {};

// The pixels stb_image reads, and byte for byte the JPEG and PNG files of the whole picture, at
// sizes that leave partial bytes of palette indices and padded rows.
TEST_P(BmpLayouts, GiveTheBytesOfTheWholePictureRoad) {
    // The same options go to both roads, so their JPEG output can match byte for byte.
    const platform::EncodeOptions options{.compressionFactor = 0.7};
    // Odd widths such as 37 and 301 leave partial bytes of 1- and 4-bit indices, and padding at
    // every row end; 1 x 1 is the smallest case.
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{37, 23}, std::pair{301, 203}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const Bytes file = bmpFile(GetParam(), width, height);
        std::string error;
        const auto bitmap = platform::decodeImage(file, &error);
        ASSERT_TRUE(bitmap) << error;
        EXPECT_EQ(bitmap->hasAlpha(), GetParam().alpha || GetParam().zeroAlpha);
        EXPECT_EQ(bitmap->pixels, expectedPixels(GetParam(), file, width, height));
        for (const ImageFormat target : {ImageFormat::JPEG, ImageFormat::PNG}) {
            // A fresh source and sink are used for each target, and the source records what is
            // read of the file.
            CountingSource source(file);
            PieceSink sink;
            ASSERT_TRUE(platform::writeImageFromSource(source, target, sink, options, &error))
                << error;
            EXPECT_EQ(sink.bytes, *platform::encodeImage(*bitmap, target, options));
        }
    }
}

// A row at a time where it lies: no read takes the file whole. A fourth byte that may be zero
// throughout is scanned once more before the rows.
TEST_P(BmpLayouts, AreReadARowAtATime) {
    const Bytes file = bmpFile(GetParam(), 1024, 768);
    // The file must exceed one 64 KiB read, or the limit below proves nothing. A 1-bit row of 1024
    // pixels is 128 bytes, 98304 bytes for 768 rows.
    ASSERT_GT(file.size(), std::size_t{64} * 1024);
    CountingSource source(file);
    PieceSink sink;
    std::string error;
    ASSERT_TRUE(platform::writeImageFromSource(source, ImageFormat::PNG, sink, {}, &error))
        << error;
    EXPECT_LE(source.largestRead, std::size_t{64} * 1024);
    const std::uint64_t passes = GetParam().zeroAlpha ? 2 : 1;
    // Each pass may read the file once, plus 128 KiB of slack; files whose fourth byte may be zero
    // get two passes.
    EXPECT_LE(source.bytesRead, passes * file.size() + std::size_t{2} * 64 * 1024);
}

INSTANTIATE_TEST_SUITE_P(Image, BmpLayouts, ::testing::ValuesIn(layouts()),
                         [](const auto& test) { return test.param.name; });

struct DamagedBmp {
    std::string name;
    std::function<Bytes()> make;
    std::string expectedError;

    friend void PrintTo(const DamagedBmp& value, std::ostream* out) { *out << value.name; }
};

// An unknown name fails the test and falls back to the default 24-bit layout.
BmpLayout layoutNamed(const std::string& name) {
    for (const BmpLayout& layout : layouts()) {
        if (layout.name == name) {
            return layout;
        }
    }
    ADD_FAILURE() << "no layout " << name;
    return {};
}

Bytes damaged(const std::string& layout, const std::function<void(Bytes&)>& change) {
    // The damage is applied in place to a 37 x 23 file of the named layout.
    Bytes file = bmpFile(layoutNamed(layout), 37, 23);
    change(file);
    return file;
}

std::vector<DamagedBmp> damagedFiles() {
    std::vector<DamagedBmp> files;
    for (const BmpLayout& layout : layouts()) {
        files.push_back({"Truncated" + layout.name,
                         [layout] {
                             Bytes file = bmpFile(layout, 37, 23);
                             // Cutting 40 bytes always lands in the rows: the smallest layouts, at
                             // 1 bit, hold 8 bytes a row, 184 bytes in all.
                             file.resize(file.size() - 40);
                             return file;
                         },
                         "truncated"});
    }
    const std::vector<DamagedBmp> lying{
        {"PixelsPastTheEnd",
         [] { return damaged("EightBitPalette", [](Bytes& f) { put(f, 10, 1U << 30); }); },
         "truncated"},
        {"HeadersCutShort",
         [] {
             return damaged("ThirtyTwoAlphaBitFieldsVersion5TopDown",
                            [](Bytes& f) { f.resize(60); });
         },
         "truncated"},
        {"MasksAllAlike",
         [] {
             return damaged("Sixteen565BitFieldsTopDown", [](Bytes& f) {
                 // This layout's three masks follow its 40-byte header at 54, 58 and 62, so red,
                 // green and blue all become 0xf800.
                 put(f, 58, 0xf800);
                 put(f, 62, 0xf800);
             });
         },
         "BMP"},
        {"MaskWiderThanEightBits",
         [] {
             return damaged("ThirtyTwoSixBitFieldsVersion4",
                            [](Bytes& f) { put(f, 54, 0x3ff00000); });
         },
         "BMP"},
        {"NoMaskForRed",
         [] { return damaged("ThirtyTwoSixBitFieldsVersion4", [](Bytes& f) { put(f, 54, 0); }); },
         "BMP"},
        {"PixelsAfterAGap",
         [] {
             return damaged("TwentyFourTopDown", [](Bytes& f) {
                 // Eight zero bytes are inserted after the header, and the pixel offset moves from
                 // 54 to 62, past them.
                 f.insert(f.begin() + 54, 8, 0);
                 put(f, 10, 62);
             });
         },
         "BMP"},
        {"PaletteOfNoColours",
         [] { return damaged("FourBitPaletteTopDown", [](Bytes& f) { put(f, 10, 14 + 40 + 2); }); },
         "BMP"},
        {"PaletteInsideTheHeader",
         [] { return damaged("FourBitPaletteTopDown", [](Bytes& f) { put(f, 10, 29); }); },
         "the colour table is missing"},
        {"NegativeWidth",
         [] { return damaged("OneBitPalette", [](Bytes& f) { put(f, 18, std::uint32_t(-37)); }); },
         "no pixels"},
        {"HugeHeightTopDown",
         [] { return damaged("Sixteen555", [](Bytes& f) { put(f, 22, std::uint32_t(-40000)); }); },
         "truncated"},
        {"SixtyFourBits",
         [] { return damaged("ThirtyTwoAlpha", [](Bytes& f) { put(f, 28, 64, 2); }); }, "BMP"},
        {"TwoPlanes", [] { return damaged("Sixteen555", [](Bytes& f) { put(f, 26, 2, 2); }); },
         "BMP"},
        {"OldestHeaderCanvasOverAFewBytes",
         [] {
             return damaged("TwentyFourOldestHeader", [](Bytes& f) {
                 // The 16-bit size fields of the 12-byte header announce 16383 x 16383 at 24 bits,
                 // with pixels for only 37 x 23.
                 put(f, 18, 16383, 2);
                 put(f, 20, 16383, 2);
             });
         },
         "truncated"},
        {"OldestHeaderPalettePastTheFile",
         [] { return damaged("EightBitPaletteOldestHeader", [](Bytes& f) { f.resize(200); }); },
         "truncated"},
        {"OldestHeaderPaletteInsideTheHeader",
         [] { return damaged("EightBitPaletteOldestHeader", [](Bytes& f) { put(f, 10, 28); }); },
         "the colour table is missing"},
        {"OldestHeaderPaletteStbImageCountsAsNone",
         [] { return damaged("FourBitPaletteOldestHeader", [](Bytes& f) { put(f, 10, 38); }); },
         "bad offset"},
        {"OldestHeaderPaletteOfMoreThan256Colours",
         [] {
             return damaged("EightBitPaletteOldestHeader", [](Bytes& f) {
                 // Inserting 60 bytes at the end of the palette and moving the offset to 854
                 // leaves room for (854 - 26) / 3 = 276 entries, more than 8 bits can index.
                 f.insert(f.begin() + 794, 60, 0);
                 put(f, 10, 794 + 60);
             });
         },
         "invalid"},
        {"OldestHeaderPixelsAfterAGap",
         [] {
             return damaged("TwentyFourOldestHeader", [](Bytes& f) {
                 // Eight bytes are inserted after the 26 bytes of headers, and the pixel offset
                 // moves to 34.
                 f.insert(f.begin() + 26, 8, 0);
                 put(f, 10, 34);
             });
         },
         "bad offset"},
        {"OldestHeaderSixteenBits",
         [] { return damaged("TwentyFourOldestHeader", [](Bytes& f) { put(f, 24, 16, 2); }); },
         "bad masks"},
        {"OldestHeaderTwoBits",
         [] { return damaged("FourBitPaletteOldestHeader", [](Bytes& f) { put(f, 24, 2, 2); }); },
         "BMP"},
        {"OldestHeaderTwoPlanes",
         [] { return damaged("EightBitPaletteOldestHeader", [](Bytes& f) { put(f, 22, 2, 2); }); },
         "bad BMP"},
    };
    files.insert(files.end(), lying.begin(), lying.end());
    return files;
}

class DamagedBmps : public ::testing::TestWithParam<DamagedBmp> {};

// A clear error and no file, in the words the whole picture's decoder gives, never a crash.
TEST_P(DamagedBmps, FailInTheWordsOfTheWholePictureRoad) {
    const Bytes file = GetParam().make();
    std::string whole;
    // The whole-picture decoder's error text becomes the reference that the streaming road must
    // repeat exactly for both targets.
    ASSERT_FALSE(platform::decodeImage(file, &whole));
    EXPECT_NE(whole.find(GetParam().expectedError), std::string::npos) << whole;
    for (const ImageFormat target : {ImageFormat::JPEG, ImageFormat::PNG}) {
        CountingSource source(file);
        PieceSink sink;
        std::string error;
        EXPECT_FALSE(platform::writeImageFromSource(source, target, sink, {}, &error));
        EXPECT_EQ(error, whole);
    }
}

INSTANTIATE_TEST_SUITE_P(Image, DamagedBmps, ::testing::ValuesIn(damagedFiles()),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace menuvia::testing
