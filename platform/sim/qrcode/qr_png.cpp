#include <png.h>

#include "platform/qrcode.h"

namespace platform {

std::vector<std::uint8_t> pngData(const QrImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
        return {};
    }
    // The simplified interface reports errors by its result instead of a long jump, so nothing
    // here is skipped over on failure.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_GRAY;
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr) == 0) {
        png_image_free(&png);
        return {};
    }
    std::vector<std::uint8_t> data(size);
    if (png_image_write_to_memory(&png, data.data(), &size, 0, image.pixels.data(), 0, nullptr) ==
        0) {
        png_image_free(&png);
        return {};
    }
    data.resize(size);
    return data;
}

}  // namespace platform
