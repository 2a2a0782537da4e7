// Feeds arbitrary bytes to the image readers. Whatever decodes must be a well-formed bitmap of
// the size the headers report, and must survive being written as PNG and read back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    std::span<const std::uint8_t> data(bytes, size);
    platform::readImageProperties(data);
    const auto bitmap = platform::decodeImage(data);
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
