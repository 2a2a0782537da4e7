/*
 * Builds the source files the image tests read, each drawn from a fixed test pattern and encoded
 * by an outside library. The lists hold SourceImage entries whose make lambdas run only when a
 * test calls them, so each test gets fresh bytes; the helpers in the anonymous namespace are the
 * steps those lambdas share. The damaged entries start from real encoder output and then cut or
 * rewrite it, so readers meet plausible headers rather than random data.
 */
#include "tests/app/images/image_sources.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>

namespace menuvia::testing {
namespace {

platform::Bitmap pattern(bool alpha) {
    return testPattern(kSourceWidth, kSourceHeight, alpha);
}

// tiffFromLibtiff writes through a file path, so the bytes pass through a scratch file that is
// removed before returning; scan.tiff passes tileSide 0 and layers.tif passes 16.
Bytes tiff(bool alpha, int tileSide) {
    const auto scratch = scratchPath("source.tif");
    auto bytes = tiffFromLibtiff(pattern(alpha), tileSide, scratch);
    std::filesystem::remove(scratch);
    return bytes;
}

Bytes gifWithTransparentColour() {
    GifFrame frame;
    frame.screenWidth = frame.width = kSourceWidth;
    frame.screenHeight = frame.height = kSourceHeight;
    // Palette index 3 is marked transparent, which is why anim.gif is listed as transparent; the
    // logical screen and the frame share the source size.
    frame.transparentIndex = 3;
    return gifFromGiflib(frame);
}

// A real PNG whose header, with a correct checksum, promises 20000 x 20000 pixels.
Bytes pngPromisingHugeSize() {
    Bytes bytes = pngFromStb(pattern(false));
    constexpr std::uint32_t kSide = 20000;
    // After the 8-byte signature, the IHDR length and its type, width sits at offset 16 and height
    // at 20, both big-endian: byte i takes bits 24 - 8i, so 20000 is written as 00 00 4E 20.
    for (std::size_t offset : {16u, 20u}) {
        for (int i = 0; i < 4; ++i) {
            bytes[offset + std::size_t(i)] = std::uint8_t(kSide >> (24 - 8 * i));
        }
    }
    // The CRC covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and is stored
    // big-endian right after them at 29; without it a reader would reject the checksum before ever
    // acting on the size.
    const auto crc = std::uint32_t(crc32(0, bytes.data() + 12, 17));
    for (int i = 0; i < 4; ++i) {
        bytes[29 + std::size_t(i)] = std::uint8_t(crc >> (24 - 8 * i));
    }
    return bytes;
}

Bytes firstHalf(Bytes bytes) {
    // Integer halving: an odd size rounds down, and an empty input stays empty.
    bytes.resize(bytes.size() / 2);
    return bytes;
}

}  // namespace

std::string sourceTestName(const ::testing::TestParamInfo<SourceImage>& info) {
    auto name = info.param.fileName;
    // gtest parameter names may hold only letters, digits and underscores, so each dot becomes an
    // underscore.
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

std::vector<SourceImage> everySourceFormat() {
    return {
        {"opaque.png", false, [] { return pngFromStb(pattern(false)); }},
        {"clear.png", true, [] { return pngFromStb(pattern(true)); }},
        {"photo.jpg", false, [] { return jpegFromStb(pattern(false), 90); }},
        {"scan.tiff", false, [] { return tiff(false, 0); }},
        {"layers.tif", true, [] { return tiff(true, 16); }},
        {"anim.gif", true, gifWithTransparentColour},
        {"camera.heic", false, [] { return heicFromLibheif(pattern(false)); }},
        {"web.webp", true, [] { return webpFromLibwebp(pattern(true)); }},
        {"paint.bmp", false, [] { return bmpFromStb(pattern(false)); }},
    };
}

std::vector<SourceImage> unreadableImages() {
    return {
        {"empty.png", false, [] { return Bytes{}; }},
        {"cut.png", false, [] { return firstHalf(pngFromStb(pattern(true))); }},
        // Enough data to start the rows and their output, which then end early.
        {"cutnoise.png", false,
         [] {
             Bytes bytes = noisyPng(400, 300, false);
             bytes.resize(bytes.size() * 3 / 4);
             return bytes;
         }},
        {"huge.png", false, pngPromisingHugeSize},
        {"notes.jpg", false, [] { return Bytes{'h', 'e', 'l', 'l', 'o', '\n'}; }},
        {"archive.gif", false, [] { return Bytes{'P', 'K', 3, 4, 20, 0, 0, 0, 8, 0}; }},
    };
}

Bytes pngOfSize(int width, int height, bool alpha) {
    return pngFromStb(testPattern(width, height, alpha));
}

Bytes noisyPng(int width, int height, bool alpha) {
    auto bitmap = testPattern(width, height, alpha);
    std::uint32_t state = 12345;
    const auto channels = std::size_t(bitmap.bytesPerPixel());
    for (std::size_t i = 0; i < bitmap.pixels.size(); ++i) {
        // With alpha, the fourth byte of each pixel is left alone, so the transparent quarter
        // stays exactly as drawn.
        if (alpha && i % channels == 3) {
            continue;
        }
        // The fixed seed and linear congruential step give the same noise on every run; state >>
        // 26 keeps the top 6 bits, so 0 to 63 is added with uint8 wraparound.
        state = state * 1664525u + 1013904223u;
        bitmap.pixels[i] = std::uint8_t(bitmap.pixels[i] + (state >> 26));
    }
    return pngFromStb(bitmap);
}

}  // namespace menuvia::testing
