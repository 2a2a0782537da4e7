#include <algorithm>
#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "platform/image.h"
#include "platform/sim/media/image_codecs.h"

namespace platform {
namespace sim::media {

const Bitmap& inLayout(const Bitmap& bitmap, AlphaInfo alphaInfo, Bitmap& storage) {
    bool sameOrder = bitmap.byteOrder == ByteOrder::Default || bitmap.bytesPerPixel() != 4;
    if (bitmap.alphaInfo == alphaInfo && sameOrder) {
        return bitmap;
    }
    storage = convertBitmap(bitmap, alphaInfo);
    return storage;
}

const Bitmap& packedForWriting(const Bitmap& bitmap, bool keepPremultiplied, Bitmap& storage) {
    if (!bitmap.hasAlpha()) {
        return inLayout(bitmap, AlphaInfo::None, storage);
    }
    bool premultiplied = keepPremultiplied && bitmap.isPremultiplied();
    return inLayout(bitmap, premultiplied ? AlphaInfo::PremultipliedLast : AlphaInfo::Last,
                    storage);
}

}  // namespace sim::media

namespace {

int jpegQuality(double compressionFactor) {
    if (!std::isfinite(compressionFactor)) {
        compressionFactor = EncodeOptions{}.compressionFactor;
    }
    return static_cast<int>(std::lround(std::clamp(compressionFactor, 0.0, 1.0) * 100.0));
}

std::optional<std::vector<std::uint8_t>> encodeAs(const Bitmap& bitmap, ImageFormat format,
                                                  const EncodeOptions& options,
                                                  std::string& error) {
    switch (format) {
        case ImageFormat::PNG:
            return sim::media::encodePng(bitmap, error);
        case ImageFormat::JPEG:
            return sim::media::encodeJpeg(bitmap, jpegQuality(options.compressionFactor), error);
        case ImageFormat::TIFF:
            return sim::media::encodeTiff(bitmap, error);
        default:
            error = fmt::format("images cannot be written as {}", imageFormatName(format));
            return std::nullopt;
    }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encodeImage(const Bitmap& bitmap, ImageFormat format,
                                                     const EncodeOptions& options,
                                                     std::string* error) {
    std::string failure;
    std::optional<std::vector<std::uint8_t>> encoded;
    if (!bitmap.isValid()) {
        failure = "the bitmap is empty or its pixel buffer is too small";
    } else {
        encoded = encodeAs(bitmap, format, options, failure);
    }
    if (!encoded && error != nullptr) {
        *error = std::move(failure);
    }
    return encoded;
}

std::optional<std::vector<std::uint8_t>> jpegFromImageData(std::span<const std::uint8_t> data,
                                                           const EncodeOptions& options,
                                                           std::string* error) {
    std::string failure;
    std::optional<std::vector<std::uint8_t>> encoded;
    const ImageFormat format = detectImageFormat(data);
    std::unique_ptr<sim::media::RgbRows> rows;
    if (format == ImageFormat::JPEG) {
        rows = sim::media::jpegRows(data, failure);
    } else if (format == ImageFormat::PNG) {
        rows = sim::media::pngRows(data, failure);
    }
    if (rows) {
        encoded =
            sim::media::encodeJpegRows(*rows, jpegQuality(options.compressionFactor), failure);
    } else if (failure.empty()) {
        // No row reader for the data (an interlaced PNG, another format): the whole picture.
        if (std::optional<Bitmap> bitmap = decodeImage(data, &failure)) {
            return encodeImage(*bitmap, ImageFormat::JPEG, options, error);
        }
        if (error != nullptr) {
            *error = std::move(failure);
        }
        return std::nullopt;
    }
    if (!encoded && error != nullptr) {
        *error = fmt::format("unreadable {} image: {}", imageFormatName(format), failure);
    }
    return encoded;
}

}  // namespace platform
