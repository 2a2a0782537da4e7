#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/qrcode.h"
#include "platform/sim/qrcode/qr_size.h"

namespace platform {
namespace {

bool isConsistent(const QrImage& image) {
    return image.width > 0 && image.height > 0 &&
           image.pixels.size() ==
               static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
}

}  // namespace

std::optional<QrImage> scaledToFit(const QrImage& image, int width, int height) {
    if (!isConsistent(image) || !sim::isAllowedQrSize(width, height)) {
        return std::nullopt;
    }
    // A factor that is not whole would draw some modules a pixel wider than others, and readers
    // lose a code whose modules vary once they are only one or two pixels wide.
    const int factor = std::min(width / image.width, height / image.height);
    if (factor < 1) {
        return std::nullopt;
    }
    QrImage scaled;
    scaled.width = width;
    scaled.height = height;
    scaled.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                         QrImage::kLight);
    const int left = (width - image.width * factor) / 2;
    const int top = (height - image.height * factor) / 2;
    for (int row = 0; row < image.height; ++row) {
        auto out =
            scaled.pixels.begin() + static_cast<std::ptrdiff_t>(top + row * factor) * width + left;
        for (int column = 0; column < image.width; ++column) {
            out = std::fill_n(out, factor, image.at(column, row));
        }
        const auto first =
            scaled.pixels.begin() + static_cast<std::ptrdiff_t>(top + row * factor) * width;
        for (int repeat = 1; repeat < factor; ++repeat) {
            std::copy_n(first, width, first + static_cast<std::ptrdiff_t>(repeat) * width);
        }
    }
    return scaled;
}

}  // namespace platform
