/*
 * Describes and converts in-memory bitmaps whose pixel layout is given by an AlphaInfo and a
 * ByteOrder. componentOffsets maps a layout to the byte position of each channel within a pixel,
 * with -1 for a channel that is absent. convertBitmap reads each pixel through the source offsets
 * into an Rgba and moves its colour between straight and premultiplied form with adapt. It then
 * writes the pixel through the target offsets into a bitmap from makeBitmap, which checks the same
 * size limits as isValid.
 */
#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/image.h"
#include "platform/sim/media/image_pixel_memory.h"

namespace platform {
namespace {

bool premultiplied(AlphaInfo alphaInfo) {
    return alphaInfo == AlphaInfo::PremultipliedLast || alphaInfo == AlphaInfo::PremultipliedFirst;
}

bool carriesAlpha(AlphaInfo alphaInfo) {
    return alphaInfo == AlphaInfo::PremultipliedLast ||
           alphaInfo == AlphaInfo::PremultipliedFirst || alphaInfo == AlphaInfo::Last ||
           alphaInfo == AlphaInfo::First || alphaInfo == AlphaInfo::Only;
}

// The channels are ints so adapt can work on them unclamped. Alpha defaults to 255, so layouts
// without alpha read as opaque.
struct Rgba {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 255;
};

Rgba readPixel(const std::uint8_t* pixel, const ComponentOffsets& at) {
    Rgba value;
    // An alpha-only layout has red at -1, so its colour stays black and only the stored alpha is
    // read.
    if (at.red >= 0) {
        value = {pixel[at.red], pixel[at.green], pixel[at.blue], 255};
    }
    if (at.alpha >= 0) {
        value.alpha = pixel[at.alpha];
    }
    return value;
}

int multiply(int colour, int alpha) {
    // Rounded to nearest: colour 200 at alpha 128 gives (25600+127)/255 = 100.
    return (colour * alpha + 127) / 255;
}
int divide(int colour, int alpha) {
    // Rounded and clamped to 255. Colour 100 at alpha 128 gives (25500+64)/128 = 199, so a round
    // trip from 200 comes back as 199. Alpha 0 gives 0.
    return alpha == 0 ? 0 : std::min(255, (colour * 255 + alpha / 2) / alpha);
}

// Moves colours between straight and premultiplied form. A layout without alpha shows the
// picture over black, which is the premultiplied colours.
Rgba adapt(Rgba value, AlphaInfo from, AlphaInfo to) {
    // Layouts without alpha count as straight with alpha 255, and multiplying by 255 leaves each
    // colour unchanged. A straight layout with alpha that goes into one without alpha is
    // premultiplied, so (200, alpha 128) is written as 100.
    bool fromStraight = !premultiplied(from);
    bool toStraight = carriesAlpha(to) && !premultiplied(to);
    if (fromStraight && !toStraight) {
        value = {multiply(value.red, value.alpha), multiply(value.green, value.alpha),
                 multiply(value.blue, value.alpha), value.alpha};
    } else if (!fromStraight && toStraight) {
        value = {divide(value.red, value.alpha), divide(value.green, value.alpha),
                 divide(value.blue, value.alpha), value.alpha};
    }
    return value;
}

void writePixel(std::uint8_t* pixel, const ComponentOffsets& at, const Rgba& value, int size) {
    // Channels that are not written, such as the skipped byte, end up as 255.
    std::fill(pixel, pixel + size, std::uint8_t{255});  // the skipped byte of RGBX layouts
    if (at.red >= 0) {
        pixel[at.red] = static_cast<std::uint8_t>(value.red);
        pixel[at.green] = static_cast<std::uint8_t>(value.green);
        pixel[at.blue] = static_cast<std::uint8_t>(value.blue);
    }
    if (at.alpha >= 0) {
        pixel[at.alpha] = static_cast<std::uint8_t>(value.alpha);
    }
}

}  // namespace

// The skip layouts still take 32 bits, since they keep an unused byte.
int bitsPerPixel(AlphaInfo alphaInfo) {
    switch (alphaInfo) {
        case AlphaInfo::None:
            return 24;
        case AlphaInfo::Only:
            return 8;
        default:
            return 32;
    }
}

int Bitmap::bitsPerPixel() const {
    return platform::bitsPerPixel(alphaInfo);
}
bool Bitmap::hasAlpha() const {
    return carriesAlpha(alphaInfo);
}
bool Bitmap::isPremultiplied() const {
    return premultiplied(alphaInfo);
}

bool Bitmap::isValid() const {
    if (!imageSizeAllowed(width, height)) {
        return false;
    }
    // Only the last row has to hold its packed bytes; the other rows need the full stride. For
    // width 10 at 4 bytes with a stride of 48 and 3 rows, this is 48*2+40 = 136 bytes. height-1
    // cannot go negative, because imageSizeAllowed required height > 0.
    std::size_t packedRow = std::size_t(width) * std::size_t(bytesPerPixel());
    return bytesPerRow >= packedRow &&
           pixels.size() >= bytesPerRow * std::size_t(height - 1) + packedRow;
}

// None and Only return before the mirroring, so byte order has no effect on them.
ComponentOffsets componentOffsets(AlphaInfo alphaInfo, ByteOrder byteOrder) {
    ComponentOffsets at;
    switch (alphaInfo) {
        case AlphaInfo::None:
            return {0, 1, 2, -1};
        case AlphaInfo::Only:
            return {-1, -1, -1, 0};
        case AlphaInfo::PremultipliedLast:
        case AlphaInfo::Last:
            at = {0, 1, 2, 3};
            break;
        case AlphaInfo::PremultipliedFirst:
        case AlphaInfo::First:
            at = {1, 2, 3, 0};
            break;
        case AlphaInfo::NoneSkipLast:
            at = {0, 1, 2, -1};
            break;
        case AlphaInfo::NoneSkipFirst:
            at = {1, 2, 3, -1};
            break;
    }
    // Little32 reverses the positions within the 4-byte word, so First {1,2,3,0} becomes
    // {2,1,0,3}.
    if (byteOrder == ByteOrder::Little32) {
        auto mirror = [](int offset) { return offset < 0 ? offset : 3 - offset; };
        at = {mirror(at.red), mirror(at.green), mirror(at.blue), mirror(at.alpha)};
    }
    return at;
}

bool imageSizeAllowed(std::int64_t width, std::int64_t height) {
    // The side checks come first and short-circuit, so the product is only taken for widths and
    // heights within bounds.
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

std::optional<Bitmap> makeBitmap(int width, int height, AlphaInfo alphaInfo, ByteOrder byteOrder) {
    if (!imageSizeAllowed(width, height)) {
        return std::nullopt;
    }
    Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.alphaInfo = alphaInfo;
    bitmap.byteOrder = byteOrder;
    // The rows are packed with no padding between them.
    bitmap.bytesPerRow = std::size_t(width) * std::size_t(bitmap.bytesPerPixel());
    sim::media::reservePixelMemory(bitmap.pixels, bitmap.bytesPerRow * std::size_t(height));
    bitmap.pixels.resize(bitmap.bytesPerRow * std::size_t(height));
    return bitmap;
}

Bitmap convertBitmap(const Bitmap& bitmap, AlphaInfo alphaInfo, ByteOrder byteOrder) {
    if (!bitmap.isValid()) {
        return Bitmap{};
    }
    // When the layout is the same, a copy is returned. Byte order is ignored for 3-byte and 1-byte
    // pixels, as it is in componentOffsets.
    if (bitmap.alphaInfo == alphaInfo &&
        (bitmap.byteOrder == byteOrder || bitmap.bytesPerPixel() != 4)) {
        return bitmap;
    }
    // This cannot be nullopt, because isValid already passed imageSizeAllowed for the same width
    // and height.
    Bitmap result = *makeBitmap(bitmap.width, bitmap.height, alphaInfo, byteOrder);
    ComponentOffsets from = componentOffsets(bitmap.alphaInfo, bitmap.byteOrder);
    ComponentOffsets to = componentOffsets(alphaInfo, byteOrder);
    int fromSize = bitmap.bytesPerPixel();
    int toSize = result.bytesPerPixel();
    for (int y = 0; y < bitmap.height; ++y) {
        // Source rows are reached through row(y), so any stride padding in the source is honoured;
        // the target rows are packed.
        const std::uint8_t* source = bitmap.row(y);
        std::uint8_t* target = result.row(y);
        for (int x = 0; x < bitmap.width; ++x) {
            Rgba value = adapt(readPixel(source + std::size_t(x) * fromSize, from),
                               bitmap.alphaInfo, alphaInfo);
            writePixel(target + std::size_t(x) * toSize, to, value, toSize);
        }
    }
    return result;
}

}  // namespace platform
