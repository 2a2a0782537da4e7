// Block averaging before the resampling filter. The filter's cost follows the source's pixels
// times the filter's width in source pixels, so a 12-megapixel photo reduced to an icon is mostly
// filter work; averaging whole blocks first costs one addition a component and leaves the filter
// a picture only a few times the size it makes.

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/image.h"
#include "platform/sim/media/image_resample_area.h"

namespace platform {
namespace {

constexpr int kLinearSteps = 16384;

// sRGB component values as light, 0 to 1.
const std::array<float, 256>& linearTable() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> values{};
        for (int v = 0; v < 256; ++v) {
            const double s = v / 255.0;
            values[std::size_t(v)] =
                float(s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4));
        }
        return values;
    }();
    return table;
}

// Light (0 to 1, in kLinearSteps steps) back to sRGB component values.
const std::vector<std::uint8_t>& srgbTable() {
    static const std::vector<std::uint8_t> table = [] {
        std::vector<std::uint8_t> values(kLinearSteps);
        for (int i = 0; i < kLinearSteps; ++i) {
            const double l = double(i) / (kLinearSteps - 1);
            const double s = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
            values[std::size_t(i)] = std::uint8_t(std::lround(std::clamp(s, 0.0, 1.0) * 255));
        }
        return values;
    }();
    return table;
}

std::uint8_t toSrgb(float light) {
    const auto index = std::lround(std::clamp(light, 0.0F, 1.0F) * (kLinearSteps - 1));
    return srgbTable()[std::size_t(index)];
}

struct Layout {
    int bytesPerPixel;
    int alpha;           // offset of alpha in a pixel, -1 without
    bool straightAlpha;  // colours are weighted by alpha while averaged
};

// Adds one source row's pixels into the sums of the output row, block by block.
void addRow(const std::uint8_t* pixel, int width, int factorX, const Layout& layout, float* sums) {
    const auto& light = linearTable();
    const int bpp = layout.bytesPerPixel;
    for (int x = 0; x < width; ++x, pixel += bpp) {
        float* sum = sums + std::ptrdiff_t(x / factorX) * bpp;
        const float weight = layout.straightAlpha ? float(pixel[layout.alpha]) : 1.0F;
        for (int c = 0; c < bpp; ++c) {
            sum[c] += c == layout.alpha ? float(pixel[c]) : light[pixel[c]] * weight;
        }
    }
}

void writeRow(const float* sums, int outWidth, int width, int factorX, int rows,
              const Layout& layout, std::uint8_t* out) {
    const int bpp = layout.bytesPerPixel;
    for (int ox = 0; ox < outWidth; ++ox, sums += bpp, out += bpp) {
        const float count = float(std::min(factorX, width - ox * factorX) * rows);
        const float alphaSum = layout.alpha >= 0 ? sums[layout.alpha] : 0;
        for (int c = 0; c < bpp; ++c) {
            if (c == layout.alpha) {
                out[c] = std::uint8_t(std::lround(std::min(sums[c] / count, 255.0F)));
            } else if (layout.straightAlpha) {
                out[c] = alphaSum > 0 ? toSrgb(sums[c] / alphaSum) : 0;
            } else {
                out[c] = toSrgb(sums[c] / count);
            }
        }
    }
}

}  // namespace

std::optional<Bitmap> shrinkBitmap(const Bitmap& bitmap, int factorX, int factorY,
                                   std::string* error) {
    if (!bitmap.isValid() || factorX < 1 || factorY < 1) {
        if (error != nullptr) {
            *error = "the bitmap is empty or the shrink factors are not positive";
        }
        return std::nullopt;
    }
    const int outWidth = (bitmap.width + factorX - 1) / factorX;
    const int outHeight = (bitmap.height + factorY - 1) / factorY;
    std::optional<Bitmap> result =
        makeBitmap(outWidth, outHeight, bitmap.alphaInfo, bitmap.byteOrder);
    if (!result) {
        return std::nullopt;
    }
    const int alpha = componentOffsets(bitmap.alphaInfo, bitmap.byteOrder).alpha;
    const Layout layout{
        bitmap.bytesPerPixel(), alpha,
        alpha >= 0 && bitmap.alphaInfo != AlphaInfo::Only && !bitmap.isPremultiplied()};
    std::vector<float> sums(std::size_t(outWidth) * std::size_t(layout.bytesPerPixel));
    for (int oy = 0; oy < outHeight; ++oy) {
        std::fill(sums.begin(), sums.end(), 0.0F);
        const int first = oy * factorY;
        const int last = std::min(first + factorY, bitmap.height);
        for (int y = first; y < last; ++y) {
            addRow(bitmap.row(y), bitmap.width, factorX, layout, sums.data());
        }
        writeRow(sums.data(), outWidth, bitmap.width, factorX, last - first, layout,
                 result->row(oy));
    }
    return result;
}

std::optional<Bitmap> shrinkThenResample(const Bitmap& bitmap, int width, int height,
                                         std::string* error) {
    if (!bitmap.isValid() || width < 1 || height < 1) {
        return resampleBitmap(bitmap, width, height, error);
    }
    // Leaves between four and eight times the wanted size for the filter.
    const int factorX = std::max(1, bitmap.width / width / 4);
    const int factorY = std::max(1, bitmap.height / height / 4);
    if (factorX == 1 && factorY == 1) {
        return resampleBitmap(bitmap, width, height, error);
    }
    std::optional<Bitmap> shrunk = shrinkBitmap(bitmap, factorX, factorY, error);
    if (!shrunk) {
        return std::nullopt;
    }
    // The partial last blocks count as whole ones in the shrunk size; the filter reads only the
    // picture's share of it.
    const float right = float(bitmap.width) / float(shrunk->width * factorX);
    const float bottom = float(bitmap.height) / float(shrunk->height * factorY);
    return sim::media::resampleArea(*shrunk, width, height, right, bottom, error);
}

}  // namespace platform
