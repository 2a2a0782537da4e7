#include <cstdint>
#include <vector>

#include "platform/qrcode.h"
#include "platform/sim/qrcode/qr_size.h"

namespace platform {
namespace {

// Nearest source index for each target index: target i covers source floor(i * from / to).
std::vector<int> nearestIndices(int from, int to) {
    std::vector<int> indices(static_cast<std::size_t>(to));
    for (int i = 0; i < to; ++i) {
        indices[static_cast<std::size_t>(i)] = static_cast<int>(std::int64_t{i} * from / to);
    }
    return indices;
}

}  // namespace

std::optional<QrImage> scaledSharp(const QrImage& image, int width, int height) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) ||
        !sim::isAllowedQrSize(width, height)) {
        return std::nullopt;
    }
    const auto columns = nearestIndices(image.width, width);
    const auto rows = nearestIndices(image.height, height);
    QrImage scaled;
    scaled.width = width;
    scaled.height = height;
    scaled.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row : rows) {
        for (int column : columns) {
            scaled.pixels.push_back(image.at(column, row));
        }
    }
    return scaled;
}

}  // namespace platform
