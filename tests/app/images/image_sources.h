#pragma once

// Source files for the image commands: one per readable format, written by encoders other than
// ours, and damaged or lying files.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/platform/media/image_fixtures.h"

namespace menuvia::testing {

inline constexpr int kSourceWidth = 40;
inline constexpr int kSourceHeight = 30;

struct SourceImage {
    std::string fileName;
    bool transparent;  // the picture has transparent parts
    std::function<Bytes()> make;

    friend void PrintTo(const SourceImage& value, std::ostream* out) { *out << value.fileName; }
};

// The source's file name as a test name ("clear.png" -> "clear_png").
std::string sourceTestName(const ::testing::TestParamInfo<SourceImage>& info);

// PNG with and without alpha, JPEG, TIFF (strips, and tiles with alpha, which the reader gives
// premultiplied), GIF with a transparent colour, HEIC, WebP with alpha and BMP; each
// kSourceWidth x kSourceHeight pixels.
std::vector<SourceImage> everySourceFormat();

// Files with an image extension that hold no image that can be read.
std::vector<SourceImage> unreadableImages();

// A PNG of width x height pixels; with alpha, the left quarter is transparent.
Bytes pngOfSize(int width, int height, bool alpha);
// The same with noise over the colours, so that every encoder setting shows in the result.
Bytes noisyPng(int width, int height, bool alpha);

}  // namespace menuvia::testing
