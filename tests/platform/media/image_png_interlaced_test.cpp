#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/sim/media/image_byte_io.h"
#include "platform/sim/media/image_codecs.h"
#include "tests/platform/media/image_byte_io_fakes.h"
#include "tests/platform/media/image_fixtures.h"

// Interlaced PNG is decoded a band of rows at a time, the file read once for each band: the
// rows, and the files converted from them, are those of the whole picture for every storage
// libpng expands (palette with transparency, grey of 16 bits, grey with alpha, RGB, RGBA) and
// wherever the bands fall across the passes.

namespace menuvia::testing {
namespace {

using platform::Bitmap;
using platform::ImageFormat;

struct Storage {
    std::string name;
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;

    friend void PrintTo(const Storage& storage, std::ostream* out) { *out << storage.name; }
};

std::vector<Storage> storages() {
    return {{"palette", PNG_COLOR_TYPE_PALETTE, 8},
            {"grey16", PNG_COLOR_TYPE_GRAY, 16},
            {"greyAlpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
            {"rgb", PNG_COLOR_TYPE_RGB, 8},
            {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8}};
}

// One pixel of the straight RGBA picture as the storage holds it.
void storePixel(const Storage& storage, const std::uint8_t* rgba, std::uint8_t* stored) {
    switch (storage.colourType) {
        case PNG_COLOR_TYPE_PALETTE:
            stored[0] = std::uint8_t(rgba[0] ^ rgba[2]);
            break;
        case PNG_COLOR_TYPE_GRAY:
            stored[0] = rgba[0];
            stored[1] = rgba[1];
            break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            stored[0] = rgba[1];
            stored[1] = rgba[3];
            break;
        case PNG_COLOR_TYPE_RGB:
            std::copy_n(rgba, 3, stored);
            break;
        default:
            std::copy_n(rgba, 4, stored);
            break;
    }
}

void appendTo(png_structp png, png_bytep bytes, png_size_t length) {
    auto* output = static_cast<Bytes*>(png_get_io_ptr(png));
    output->insert(output->end(), bytes, bytes + length);
}

void flushNothing(png_structp) {}

void describe(png_structp png, png_infop info, const Storage& storage, const Bitmap& rgba) {
    png_set_IHDR(png, info, png_uint_32(rgba.width), png_uint_32(rgba.height), storage.bitDepth,
                 storage.colourType, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (storage.colourType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> colours(256);
        std::vector<png_byte> alphas(32);
        for (int i = 0; i < 256; ++i) {
            colours[std::size_t(i)] = {png_byte(i), png_byte(255 - i), png_byte(i * 7)};
        }
        for (int i = 0; i < 32; ++i) {
            alphas[std::size_t(i)] = png_byte(i * 8);
        }
        png_set_PLTE(png, info, colours.data(), 256);
        png_set_tRNS(png, info, alphas.data(), 32, nullptr);
    }
}

// Written by libpng itself, interlaced; no object with a destructor lives in this frame.
bool writeInterlaced(png_structp png, png_infop info, const Storage* storage, const Bitmap* rgba,
                     png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    describe(png, info, *storage, *rgba);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

Bytes interlacedPng(const Storage& storage, const Bitmap& rgba) {
    const std::size_t bytesPerPixel = storage.colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                                      : storage.colourType == PNG_COLOR_TYPE_RGB     ? 3
                                      : storage.colourType == PNG_COLOR_TYPE_PALETTE ? 1
                                                                                     : 2;
    const std::size_t rowBytes = std::size_t(rgba.width) * bytesPerPixel;
    std::vector<std::uint8_t> stored(rowBytes * std::size_t(rgba.height));
    std::vector<png_bytep> rows;
    for (int y = 0; y < rgba.height; ++y) {
        rows.push_back(stored.data() + rowBytes * std::size_t(y));
        for (int x = 0; x < rgba.width; ++x) {
            storePixel(storage, rgba.row(y) + 4 * std::size_t(x),
                       rows.back() + bytesPerPixel * std::size_t(x));
        }
    }
    Bytes file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &file, appendTo, flushNothing);
    const bool written = writeInterlaced(png, info, &storage, &rgba, rows.data());
    png_destroy_write_struct(&png, &info);
    EXPECT_TRUE(written);
    return file;
}

Bytes interlacedPng(const Storage& storage, int width, int height) {
    return interlacedPng(storage, testPattern(width, height, true));
}

// Every row the reader hands out, in strips of sixteen, packed; empty, with the reason, when it
// fails.
Bytes allRows(platform::sim::media::ImageRows& rows, std::string& error) {
    const std::size_t rowBytes =
        std::size_t(rows.width()) * (rows.alphaInfo() == platform::AlphaInfo::None ? 3 : 4);
    Bytes pixels(rowBytes * std::size_t(rows.height()));
    for (int y = 0; y < rows.height();) {
        std::vector<std::uint8_t*> strip;
        for (int i = y; i < std::min(y + 16, rows.height()); ++i) {
            strip.push_back(pixels.data() + rowBytes * std::size_t(i));
        }
        const int got = rows.read(strip.data(), int(strip.size()), error);
        if (got <= 0) {
            return {};
        }
        y += got;
    }
    return pixels;
}

class InterlacedPng : public ::testing::TestWithParam<Storage> {};

// Bands of one row, of a few rows across the passes' eight-row blocks, and of the whole picture.
TEST_P(InterlacedPng, BandsHoldTheRowsOfTheWholePicture) {
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{5, 9},
                                        std::pair{37, 23}, std::pair{301, 203}}) {
        const Bytes file = interlacedPng(GetParam(), width, height);
        std::string error;
        const auto bitmap = platform::decodeImage(file, &error);
        ASSERT_TRUE(bitmap) << error;
        for (const int bandRows : {1, 3, 8, 13, height}) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", bands of " +
                         std::to_string(bandRows));
            platform::sim::media::SpanSource source(file);
            const auto rows = platform::sim::media::pngRows(
                source, error, bitmap->bytesPerRow * std::size_t(bandRows));
            ASSERT_TRUE(rows) << error;
            ASSERT_EQ(rows->height(), bitmap->height);
            ASSERT_EQ(rows->alphaInfo(), bitmap->alphaInfo);
            EXPECT_EQ(allRows(*rows, error), bitmap->pixels) << error;
        }
    }
}

// Converted to JPEG and PNG from a source, byte for byte the files of the whole picture.
TEST_P(InterlacedPng, GivesTheBytesOfTheWholePictureRoad) {
    const platform::EncodeOptions options{.compressionFactor = 0.7};
    const Bytes file = interlacedPng(GetParam(), 301, 203);
    const auto bitmap = platform::decodeImage(file);
    ASSERT_TRUE(bitmap);
    for (const ImageFormat target : {ImageFormat::JPEG, ImageFormat::PNG}) {
        CountingSource source(file);
        PieceSink sink;
        std::string error;
        ASSERT_TRUE(platform::writeImageFromSource(source, target, sink, options, &error)) << error;
        EXPECT_EQ(sink.bytes, *platform::encodeImage(*bitmap, target, options));
    }
}

INSTANTIATE_TEST_SUITE_P(Image, InterlacedPng, ::testing::ValuesIn(storages()),
                         [](const auto& test) { return test.param.name; });

// The file is read through the 64 KiB buffer behind libpng, never whole; a picture that fits in
// one band is read once.
TEST(InterlacedPngFromSource, IsReadAPieceAtATime) {
    Bitmap picture = testPattern(1024, 768, true);
    std::uint32_t state = 7;
    for (std::uint8_t& byte : picture.pixels) {
        state = state * 1664525U + 1013904223U;
        byte = std::uint8_t(byte ^ (state >> 27));
    }
    const Bytes file = interlacedPng(storages().back(), picture);
    ASSERT_GT(file.size(), std::size_t{4} * 64 * 1024);
    CountingSource source(file);
    PieceSink sink;
    std::string error;
    ASSERT_TRUE(platform::writeImageFromSource(source, ImageFormat::PNG, sink, {}, &error))
        << error;
    EXPECT_LE(source.largestRead, std::size_t{64} * 1024);
    EXPECT_LE(source.bytesRead, file.size() + std::size_t{2} * 64 * 1024);
}

struct Damage {
    std::string name;
    std::function<void(Bytes&)> apply;
};

// Cut short or with a changed byte early, halfway and in the last pass, the bands fail in the
// words of the whole picture's decoder, whichever band meets the damage first.
TEST(InterlacedPngFromSource, DamagedFilesFailInTheWordsOfTheWholePictureRoad) {
    const std::vector<Damage> damages{
        {"cut at a tenth", [](Bytes& f) { f.resize(f.size() / 10); }},
        {"cut halfway", [](Bytes& f) { f.resize(f.size() / 2); }},
        {"cut in the last pass", [](Bytes& f) { f.resize(f.size() * 9 / 10); }},
        {"cut before the end chunk", [](Bytes& f) { f.resize(f.size() - 12); }},
        {"changed early", [](Bytes& f) { f[f.size() / 10] ^= 0x40; }},
        {"changed in the last pass", [](Bytes& f) { f[f.size() * 9 / 10] ^= 0x40; }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        Bytes file = interlacedPng(storages().back(), 301, 203);
        damage.apply(file);
        std::string whole;
        ASSERT_FALSE(platform::decodeImage(file, &whole));
        for (const int bandRows : {5, 203}) {
            platform::sim::media::SpanSource source(file);
            std::string error;
            auto rows =
                platform::sim::media::pngRows(source, error, std::size_t{301} * 4 * bandRows);
            if (rows) {
                EXPECT_TRUE(allRows(*rows, error).empty());
            }
            EXPECT_EQ("unreadable PNG image: " + error, whole);
        }
        for (const ImageFormat target : {ImageFormat::JPEG, ImageFormat::PNG}) {
            CountingSource source(file);
            PieceSink sink;
            std::string error;
            EXPECT_FALSE(platform::writeImageFromSource(source, target, sink, {}, &error));
            EXPECT_EQ(error, whole);
        }
    }
}

}  // namespace
}  // namespace menuvia::testing
