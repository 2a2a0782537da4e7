/*
 * Turns bitmaps and encoded image data into PNG, JPEG or TIFF bytes. A bitmap is checked and then
 * passed whole to its target format's encoder. Encoded data, given as a byte span or as a source,
 * goes through a row reader where its format has one: rows are pulled from the source and encoded
 * a strip at a time into a sink, so the whole picture is never decoded at once. Data in other
 * formats is read whole, decoded and re-encoded. Only JPEG and PNG can be targets of conversion
 * from data, while encodeImage also writes TIFF.
 */
#include <algorithm>
#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "platform/image.h"
#include "platform/sim/media/image_byte_io.h"
#include "platform/sim/media/image_codecs.h"

namespace platform {
namespace sim::media {

const Bitmap& inLayout(const Bitmap& bitmap, AlphaInfo alphaInfo, Bitmap& storage) {
    // Byte order matters only for four-byte pixels; for example, a three-byte RGB bitmap counts as
    // in order whatever its byteOrder says, so only its alpha layout decides whether it is
    // converted.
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
    // Premultiplied output is kept only when the caller asks for it and the bitmap is already
    // premultiplied; otherwise alpha is written straight.
    bool premultiplied = keepPremultiplied && bitmap.isPremultiplied();
    return inLayout(bitmap, premultiplied ? AlphaInfo::PremultipliedLast : AlphaInfo::Last,
                    storage);
}

}  // namespace sim::media

namespace {

int jpegQuality(double compressionFactor) {
    // NaN or infinite factors fall back to the EncodeOptions default; finite ones are clamped to
    // 0..1 and scaled, so 0.856 gives lround(85.6) = 86 and 1.7 gives 100.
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
    // An invalid bitmap is refused before any encoder sees its buffer.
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

using sim::media::ImageRows;

// The rows of the source for the formats whose decoders give rows; nothing with an empty error
// for the others.
std::unique_ptr<ImageRows> rowsOf(ImageByteSource& source, ImageFormat format, std::string& error) {
    switch (format) {
        case ImageFormat::JPEG:
            return sim::media::jpegRows(source, error);
        case ImageFormat::PNG:
            return sim::media::pngRows(source, error);
        case ImageFormat::TIFF:
            return sim::media::tiffRows(source, error);
        case ImageFormat::GIF:
            return sim::media::gifRows(source, error);
        case ImageFormat::WebP:
            return sim::media::webpRows(source, error);
        case ImageFormat::BMP:
            return sim::media::bmpRows(source, error);
        case ImageFormat::HEIC:
            return sim::media::heicRows(source, error);
        default:
            return nullptr;
    }
}

bool encodeRows(ImageRows& rows, ImageFormat target, const EncodeOptions& options,
                ImageByteSink& sink, std::string& error) {
    // Every target other than JPEG is written as PNG; the callers here let only JPEG and PNG reach
    // this point.
    if (target == ImageFormat::JPEG) {
        return sim::media::encodeJpegRows(rows, jpegQuality(options.compressionFactor), sink,
                                          error);
    }
    return sim::media::encodePngRows(rows, sink, error);
}

// The whole picture of the data, for the formats without a row reader (BMP with run lengths, or
// a layout stb_image refuses, which fails in its words).
bool writeWholePicture(std::span<const std::uint8_t> data, ImageFormat target,
                       const EncodeOptions& options, ImageByteSink& sink, std::string& error) {
    // Decode and encode failures already carry their wording in error, so they return without a
    // further prefix.
    std::optional<Bitmap> bitmap = decodeImage(data, &error);
    if (!bitmap) {
        return false;
    }
    std::optional<std::vector<std::uint8_t>> encoded =
        encodeImage(*bitmap, target, options, &error);
    // The decoded picture is released before the write, so it and its encoding are not both held
    // while the sink works.
    bitmap.reset();
    if (encoded && !sink.write(*encoded)) {
        error = "the image could not be written";
        return false;
    }
    return encoded.has_value();
}

// Rows come straight from the source where the format has a row reader; other data is read
// whole first.
bool writeFromSource(ImageByteSource& source, ImageFormat target, const EncodeOptions& options,
                     ImageByteSink& sink, std::string& error) {
    std::optional<std::vector<std::uint8_t>> head = sim::media::readHead(source, error);
    if (!head) {
        return false;
    }
    const ImageFormat format = detectImageFormat(*head);
    std::string failure;
    // A null result with a non-empty failure means the data was recognised but is unreadable. An
    // empty failure means the format has no row reader, so the source is read whole and the
    // whole-picture path sets error itself.
    if (std::unique_ptr<ImageRows> rows = rowsOf(source, format, failure)) {
        // A failed row encoding falls through to the same prefixed message as a failed row reader.
        if (encodeRows(*rows, target, options, sink, failure)) {
            return true;
        }
    } else if (failure.empty()) {
        std::optional<std::vector<std::uint8_t>> whole = sim::media::readWhole(source, error);
        return whole && writeWholePicture(*whole, target, options, sink, error);
    }
    error = fmt::format("unreadable {} image: {}", imageFormatName(format), failure);
    return false;
}

std::optional<std::vector<std::uint8_t>> streamedAs(std::span<const std::uint8_t> data,
                                                    ImageFormat target,
                                                    const EncodeOptions& options,
                                                    std::string* error) {
    // The span is wrapped as a source and the output gathered in memory, so converting bytes to
    // bytes takes the same path as streaming.
    sim::media::SpanSource source(data);
    sim::media::VectorSink sink;
    std::string failure;
    if (!writeFromSource(source, target, options, sink, failure)) {
        if (error != nullptr) {
            *error = std::move(failure);
        }
        return std::nullopt;
    }
    return sink.take();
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

bool writeImageFromSource(ImageByteSource& source, ImageFormat target, ImageByteSink& sink,
                          const EncodeOptions& options, std::string* error) {
    std::string failure;
    // Only JPEG and PNG have row encoders, so any other target is refused before the source is
    // read.
    if (target != ImageFormat::JPEG && target != ImageFormat::PNG) {
        failure = fmt::format("images cannot be streamed as {}", imageFormatName(target));
    } else if (writeFromSource(source, target, options, sink, failure)) {
        return true;
    }
    if (error != nullptr) {
        *error = std::move(failure);
    }
    return false;
}

}  // namespace platform
