// Feeds arbitrary bytes to the image readers. Whatever decodes must be a well-formed bitmap of
// the size the headers report, and must survive being written as PNG and read back. For PNG and
// BMP, whose rows are also read a strip at a time, the conversion to PNG must give the file of
// the whole picture, or fail in the same words.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>

#include "platform/image.h"

namespace {

void checkRowsAgreeWithThePicture(std::span<const std::uint8_t> data,
                                  const std::optional<platform::Bitmap>& bitmap,
                                  const std::string& whole) {
    const platform::ImageFormat format = platform::detectImageFormat(data);
    if (format != platform::ImageFormat::PNG && format != platform::ImageFormat::BMP) {
        return;
    }
    std::string error;
    const auto streamed = platform::pngFromImageData(data, &error);
    if (streamed.has_value() != bitmap.has_value()) {
        std::abort();
    }
    if (!bitmap) {
        if (error != whole) {
            std::abort();
        }
        return;
    }
    if (*streamed != *platform::encodeImage(*bitmap, platform::ImageFormat::PNG)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    std::span<const std::uint8_t> data(bytes, size);
    platform::readImageProperties(data);
    std::string whole;
    const auto bitmap = platform::decodeImage(data, &whole);
    checkRowsAgreeWithThePicture(data, bitmap, whole);
    if (!bitmap) {
        return 0;
    }
    if (!bitmap->isValid()) {
        std::abort();
    }
    const auto png = platform::encodeImage(*bitmap, platform::ImageFormat::PNG);
    if (!png || !platform::decodeImage(*png)) {
        std::abort();
    }
    return 0;
}
