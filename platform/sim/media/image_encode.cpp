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

namespace {

std::unique_ptr<sim::media::ImageRows> rowsOf(std::span<const std::uint8_t> data,
                                              ImageFormat format, std::string& error) {
    switch (format) {
        case ImageFormat::JPEG:
            return sim::media::jpegRows(data, error);
        case ImageFormat::PNG:
            return sim::media::pngRows(data, error);
        case ImageFormat::TIFF:
            return sim::media::tiffRows(data, error);
        case ImageFormat::GIF:
            return sim::media::gifRows(data, error);
        default:
            return nullptr;
    }
}

std::optional<std::vector<std::uint8_t>> encodeRows(sim::media::ImageRows& rows, ImageFormat target,
                                                    const EncodeOptions& options,
                                                    std::string& error) {
    if (target == ImageFormat::JPEG) {
        return sim::media::encodeJpegRows(rows, jpegQuality(options.compressionFactor), error);
    }
    return sim::media::encodePngRows(rows, error);
}

// The image in the data as the target (PNG or JPEG), a strip of rows at a time where the
// source's decoder gives rows, otherwise through the whole picture.
std::optional<std::vector<std::uint8_t>> streamedAs(std::span<const std::uint8_t> data,
                                                    ImageFormat target,
                                                    const EncodeOptions& options,
                                                    std::string* error) {
    std::string failure;
    std::optional<std::vector<std::uint8_t>> encoded;
    const ImageFormat format = detectImageFormat(data);
    std::unique_ptr<sim::media::ImageRows> rows = rowsOf(data, format, failure);
    if (rows) {
        encoded = encodeRows(*rows, target, options, failure);
    } else if (failure.empty()) {
        // No row reader for the data (an interlaced PNG, another format): the whole picture.
        if (std::optional<Bitmap> bitmap = decodeImage(data, &failure)) {
            return encodeImage(*bitmap, target, options, error);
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

}  // namespace

std::optional<std::vector<std::uint8_t>> jpegFromImageData(std::span<const std::uint8_t> data,
                                                           const EncodeOptions& options,
                                                           std::string* error) {
    return streamedAs(data, ImageFormat::JPEG, options, error);
}

std::optional<std::vector<std::uint8_t>> pngFromImageData(std::span<const std::uint8_t> data,
                                                          std::string* error) {
    return streamedAs(data, ImageFormat::PNG, {}, error);
}

}  // namespace platform
