#pragma once

// Test images made in memory: a known pixel pattern, and files of every readable format
// written by encoders other than ours (stb, giflib, libtiff, libheif, libwebp's simple API),
// so a reader is never checked only against its own writer.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/image.h"

namespace menuvia::testing {

using Bytes = std::vector<std::uint8_t>;

// A colour gradient; with alpha, the left quarter is fully transparent, the next quarter half
// transparent and the rest opaque. Straight RGBA or RGB.
platform::Bitmap testPattern(int width, int height, bool alpha);

Bytes pngFromStb(const platform::Bitmap& straight);
Bytes jpegFromStb(const platform::Bitmap& rgb, int quality);
Bytes bmpFromStb(const platform::Bitmap& straight);
Bytes webpFromLibwebp(const platform::Bitmap& straight);  // lossless
Bytes heicFromLibheif(const platform::Bitmap& straight);

struct GifFrame {
    int screenWidth = 8;
    int screenHeight = 8;
    int left = 0;
    int top = 0;
    int width = 8;
    int height = 8;
    bool interlaced = false;
    int transparentIndex = -1;
};
// Colour table entry i is (16 i, 255 - 16 i, 8 i); pixel (x, y) of the frame has index
// (x + 2 y) % 16.
Bytes gifFromGiflib(const GifFrame& frame);
platform::Bitmap gifExpectation(const GifFrame& frame);

// Writes a TIFF with libtiff: tiled when tileSide > 0; alpha stored unassociated.
Bytes tiffFromLibtiff(const platform::Bitmap& straight, int tileSide,
                      const std::filesystem::path& scratch);

Bytes readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const Bytes& bytes);

// Largest difference of any component between two bitmaps of the same size, both taken as
// straight RGBA; colour is not compared where both are fully transparent.
int maxDifference(const platform::Bitmap& a, const platform::Bitmap& b);
// The mean absolute difference over all components, as above.
double meanDifference(const platform::Bitmap& a, const platform::Bitmap& b);

}  // namespace menuvia::testing
