/*
 * Builds test images and moves bytes between memory and files. gradient fills a bitmap with a
 * pattern that can be computed per pixel. encoded turns the bitmap into file bytes with the
 * platform encoder, or throws if it cannot. fileBytes and putFile read and write whole files in
 * binary mode.
 */
#include "tests/tools/tool_files.h"

#include <cstddef>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace menuvia::testing {

platform::Bitmap gradient(int width, int height, bool alpha) {
    // With alpha, the loop writes the alpha byte at pixel[3], after the three colour bytes.
    platform::Bitmap bitmap = *platform::makeBitmap(
        width, height, alpha ? platform::AlphaInfo::Last : platform::AlphaInfo::None);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel =
                bitmap.row(y) + static_cast<std::size_t>(x) * bitmap.bytesPerPixel();
            // The first channel runs from 0 at the left edge to 255 at the right. For width 40: x
            // = 39 gives 255 and x = 20 gives 130. std::max keeps a width of 1 from dividing by
            // zero.
            pixel[0] = std::uint8_t(x * 255 / std::max(1, width - 1));
            pixel[1] = std::uint8_t(y * 255 / std::max(1, height - 1));
            // The third channel wraps modulo 256, so neighbouring pixels differ in both
            // directions.
            pixel[2] = std::uint8_t((x * 7 + y * 13) % 256);
            if (alpha) {
                // The left quarter is fully transparent: for width 40, columns 0 to 9 get alpha 0.
                pixel[3] = x < width / 4 ? 0 : 255;
            }
        }
    }
    return bitmap;
}

Bytes encoded(const platform::Bitmap& bitmap, platform::ImageFormat format) {
    std::optional<Bytes> bytes = platform::encodeImage(bitmap, format);
    // Throwing makes a test fail at once, instead of writing an empty image.
    if (!bytes) {
        throw std::runtime_error("cannot encode the test image");
    }
    return *bytes;
}

Bytes fileBytes(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector, because both iterators are already at
    // the end.
    return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

void putFile(const std::filesystem::path& path, const Bytes& bytes) {
    // Missing parent folders are created first. The stream then truncates any existing file before
    // writing.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream stream(path, std::ios::binary);
    stream.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace menuvia::testing
