/*
 * Decodes PNG bytes with libpng's simplified API into a QrImage, so tests compare the platform's
 * encoding pixel by pixel. Data that cannot be read gives nullopt.
 */
#include "tests/platform/qrcode/png_pixels.h"

#include <png.h>

namespace menuvia::testing {

std::optional<platform::QrImage> decodePng(const std::vector<std::uint8_t>& data) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, data.data(), data.size()) == 0) {
        return std::nullopt;
    }
    // Asking for PNG_FORMAT_GRAY makes libpng convert any input to one byte per pixel, which
    // matches the buffer size taken just below.
    png.format = PNG_FORMAT_GRAY;
    platform::QrImage image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) == 0) {
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

}  // namespace menuvia::testing
