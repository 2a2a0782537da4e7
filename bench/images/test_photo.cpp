#include "bench/images/test_photo.h"

#include <cmath>
#include <cstdint>
#include <fstream>

#include "platform/image.h"

namespace menuvia::bench {
namespace {

constexpr double kJpegQuality = 0.9;

std::uint8_t clampByte(double value) {
    return static_cast<std::uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, value))));
}

platform::Bitmap photoLikePicture(int scale) {
    const int width = kPhotoWidth * scale;
    const int height = kPhotoHeight * scale;
    auto bitmap = *platform::makeBitmap(width, height, platform::AlphaInfo::None);
    std::uint32_t noise = 2463534242u;
    for (int y = 0; y < height; ++y) {
        auto* row = bitmap.row(y);
        for (int x = 0; x < width; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const double grain = static_cast<double>(noise % 17) - 8.0;
            const double dx = x - width * 0.6;
            const double dy = y - height * 0.4;
            const bool insideDisc = dx * dx + dy * dy < 900.0 * 900.0 * scale * scale;
            const double wave = 30.0 * std::sin(x / (90.0 * scale)) * std::cos(y / (70.0 * scale));
            auto* pixel = row + 3 * x;
            pixel[0] = clampByte(60.0 + 150.0 * x / width + wave + grain);
            pixel[1] = clampByte((insideDisc ? 190.0 : 80.0) + 40.0 * y / height + grain);
            pixel[2] = clampByte(200.0 - 120.0 * y / height - wave + grain);
        }
    }
    return bitmap;
}

bool writeEncoded(const platform::Bitmap& bitmap, platform::ImageFormat format,
                  const std::string& path) {
    const auto bytes = platform::encodeImage(bitmap, format, {.compressionFactor = kJpegQuality});
    if (!bytes) {
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes->data()),
              static_cast<std::streamsize>(bytes->size()));
    return static_cast<bool>(out);
}

}  // namespace

bool writeTestPhotos(const std::string& folder, const std::string& name, int scale) {
    const auto picture = photoLikePicture(scale);
    return writeEncoded(picture, platform::ImageFormat::PNG, folder + "/" + name + ".png") &&
           writeEncoded(picture, platform::ImageFormat::JPEG, folder + "/" + name + ".jpg");
}

}  // namespace menuvia::bench
