/*
 * An Image holds its decoded bitmap through a shared pointer to a const Bitmap, so copies share
 * the same pixels. Files and byte buffers are both decoded by decodeImage, and withBitmap turns
 * away invalid bitmaps. imageWithInsets makes a canvas grown or shrunk by the rounded insets,
 * converts the pixels to the canvas layout, and copies them in at the left and top offset.
 */
#include "app/image_category.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/fs.h"

namespace menuvia {
namespace {

// The inset is rounded to the nearest whole pixel, after clamping to ±1e9 so llround cannot
// overflow; NaN and infinity count as 0. For example, 2.5 gives 3 and -0.4 gives 0.
std::int64_t wholePixels(double inset) {
    return std::isfinite(inset) ? std::llround(std::clamp(inset, -1e9, 1e9)) : 0;
}

// Copies source onto canvas with its top left corner at (left, top) of the canvas; what falls
// outside the canvas is cut off. Both have the same layout.
void drawAt(const platform::Bitmap& source, platform::Bitmap& canvas, std::int64_t left,
            std::int64_t top) {
    // These are the source columns that land on the canvas. With left -3, a 10-wide source and an
    // 8-wide canvas, lastColumn is min(10, 11) = 10, so columns 3 to 9 go to canvas columns 0 to
    // 6.
    const std::int64_t firstColumn = std::max<std::int64_t>(0, -left);
    const std::int64_t lastColumn = std::min<std::int64_t>(source.width, canvas.width - left);
    if (firstColumn >= lastColumn) {
        return;
    }
    const auto pixelBytes = static_cast<std::size_t>(source.bytesPerPixel());
    const auto rowBytes = static_cast<std::size_t>(lastColumn - firstColumn) * pixelBytes;
    // Rows are clipped the same way: copying starts at -top when top is negative and stops at
    // whichever bottom, source or canvas, comes first.
    for (std::int64_t y = std::max<std::int64_t>(0, -top);
         y < source.height && y + top < canvas.height; ++y) {
        const auto* from =
            source.row(static_cast<int>(y)) + static_cast<std::size_t>(firstColumn) * pixelBytes;
        auto* to = canvas.row(static_cast<int>(y + top)) +
                   static_cast<std::size_t>(firstColumn + left) * pixelBytes;
        std::memcpy(to, from, rowBytes);
    }
}

}  // namespace

std::optional<Image> Image::initWithContentsOfFile(const std::string& path, std::string* error) {
    auto contents = platform::fs::readFile(path);
    if (!contents) {
        if (error) {
            *error = contents.error().localizedDescription();
        }
        return std::nullopt;
    }
    return initWithData(*contents, error);
}

std::optional<Image> Image::initWithData(std::span<const std::uint8_t> data, std::string* error) {
    auto bitmap = platform::decodeImage(data, error);
    if (!bitmap) {
        return std::nullopt;
    }
    return withBitmap(std::move(*bitmap));
}

std::optional<Image> Image::withBitmap(platform::Bitmap bitmap) {
    if (!bitmap.isValid()) {
        return std::nullopt;
    }
    return Image(std::make_shared<const platform::Bitmap>(std::move(bitmap)));
}

std::optional<Image> Image::imageWithInsets(const EdgeInsets& insets) const {
    const std::int64_t left = wholePixels(insets.left);
    const std::int64_t top = wholePixels(insets.top);
    // Negative insets trim the image. A 100-wide bitmap with left -10 and right 5 becomes 95 wide;
    // left -100 and right 0 gives width 0, which returns nothing.
    const std::int64_t width = std::int64_t{bitmap_->width} + left + wholePixels(insets.right);
    const std::int64_t height = std::int64_t{bitmap_->height} + top + wholePixels(insets.bottom);
    if (width <= 0 || height <= 0 || !platform::imageSizeAllowed(width, height)) {
        return std::nullopt;
    }
    // The margin is transparent, so the result always carries alpha; premultiplied pixels stay
    // premultiplied (a transparent pixel reads the same either way).
    const auto layout = bitmap_->isPremultiplied() ? platform::AlphaInfo::PremultipliedLast
                                                   : platform::AlphaInfo::Last;
    auto canvas = platform::makeBitmap(static_cast<int>(width), static_cast<int>(height), layout);
    if (!canvas) {
        return std::nullopt;
    }
    // The source is converted to the canvas layout first, so each memcpy of a row copies pixels in
    // matching byte order.
    drawAt(platform::convertBitmap(*bitmap_, layout), *canvas, left, top);
    return withBitmap(std::move(*canvas));
}

}  // namespace menuvia
