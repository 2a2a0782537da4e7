#pragma once

// QR codes of a text, drawn as 8-bit grey pixels (dark modules black, light ones white), and
// the PNG form of such a picture. The text is encoded as its UTF-8 bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {

enum class QrErrorCorrection { Low, Medium, Quartile, High };  // about 7, 15, 25, 30 % restored

struct QrImage {
    static constexpr std::uint8_t kDark = 0;
    static constexpr std::uint8_t kLight = 255;

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // row-major, one byte per pixel, no padding

    std::uint8_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// Pictures larger than this many pixels are refused rather than allocated.
constexpr std::int64_t kMaxQrImagePixels = std::int64_t{1} << 28;

struct QrOptions {
    QrErrorCorrection correction = QrErrorCorrection::Quartile;
    int moduleSize = 1;  // pixels per module, at least 1
    int quietZone = 4;   // light modules around the symbol, at least 0 (the standard asks for 4)
};

// The smallest QR symbol that holds the text at the chosen correction. nullopt when the text
// is too long for any QR symbol, or the options are out of range.
std::optional<QrImage> qrCodeImage(std::string_view text, const QrOptions& options = {});

// The picture at exactly width × height: every pixel drawn as the same square of whole pixels,
// the largest that fits, never blended, and the whole centred on light pixels (a margin of up
// to one pixel more on the right and at the bottom). nullopt for an empty picture, a size out
// of range, or a size smaller than the picture.
std::optional<QrImage> scaledToFit(const QrImage& image, int width, int height);

// PNG data of the picture: 8-bit greyscale, no alpha. Empty when it cannot be encoded.
std::vector<std::uint8_t> pngData(const QrImage& image);

}  // namespace platform
