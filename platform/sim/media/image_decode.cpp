/*
 * Routes image data to the reader for its detected format, both to probe its properties and to
 * decode it, and words failures the same way. readerFor maps each known format to a static pair of
 * probe and decode functions. readWith detects the format, runs one function of the pair and
 * prefixes any failure with the format's name. Properties of a source are read in place for
 * formats that have a source probe; other sources are read whole and probed as bytes. The error
 * pointer may be null: results come back either way, and the message is stored only when a pointer
 * is given.
 */
#include <fmt/format.h>

#include "platform/image.h"
#include "platform/sim/media/image_byte_io.h"
#include "platform/sim/media/image_codecs.h"

namespace platform {
namespace sim::media {

// Each reader is a function-local static built once and returned by address, so the pointer stays
// valid for the program's life.
const ImageReader* readerFor(ImageFormat format) {
    static const ImageReader png{probePng, decodePng};
    static const ImageReader jpeg{probeJpeg, decodeJpeg};
    static const ImageReader tiff{probeTiff, decodeTiff};
    static const ImageReader gif{probeGif, decodeGif};
    static const ImageReader bmp{probeBmp, decodeBmp};
    static const ImageReader heic{probeHeic, decodeHeic};
    static const ImageReader webp{probeWebp, decodeWebp};
    switch (format) {
        case ImageFormat::PNG:
            return &png;
        case ImageFormat::JPEG:
            return &jpeg;
        case ImageFormat::TIFF:
            return &tiff;
        case ImageFormat::GIF:
            return &gif;
        case ImageFormat::BMP:
            return &bmp;
        case ImageFormat::HEIC:
            return &heic;
        case ImageFormat::WebP:
            return &webp;
        case ImageFormat::Unknown:
            break;
    }
    return nullptr;
}

// Sizes of zero or below are refused first, so imageSizeAllowed sees only positive sizes; for
// example, 0 x 480 gives "the image has no pixels (0 x 480)".
bool checkImageSize(std::int64_t width, std::int64_t height, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = fmt::format("the image has no pixels ({} x {})", width, height);
        return false;
    }
    if (!imageSizeAllowed(width, height)) {
        error = fmt::format("the image is too large ({} x {} pixels)", width, height);
        return false;
    }
    return true;
}

}  // namespace sim::media

namespace {

using sim::media::ImageReader;

// Finds the reader for the bytes or says why there is none.
const ImageReader* readerForData(std::span<const std::uint8_t> data, ImageFormat& format,
                                 std::string& error) {
    // Empty data gets its own message before detection is attempted.
    if (data.empty()) {
        error = "the image data is empty";
        return nullptr;
    }
    format = detectImageFormat(data);
    const ImageReader* reader = sim::media::readerFor(format);
    if (reader == nullptr) {
        error = "the data is not an image in a known format";
    }
    return reader;
}

// Runs one step of the data's reader (probe or decode), naming the format in any failure.
template <typename Result>
std::optional<Result> readWith(std::span<const std::uint8_t> data, std::string* error,
                               std::optional<Result> (*ImageReader::*step)(sim::media::Bytes,
                                                                           std::string&)) {
    // The message is built locally and moved to *error only when there is no result and the caller
    // passed a pointer.
    std::string failure;
    ImageFormat format = ImageFormat::Unknown;
    std::optional<Result> result;
    if (const ImageReader* reader = readerForData(data, format, failure)) {
        result = (reader->*step)(data, failure);
        if (!result) {
            // A detection failure is left unprefixed, because there is no format to name.
            failure = fmt::format("unreadable {} image: {}", imageFormatName(format), failure);
        }
    }
    if (!result && error != nullptr) {
        *error = std::move(failure);
    }
    return result;
}

}  // namespace

std::optional<ImageProperties> readImageProperties(std::span<const std::uint8_t> data,
                                                   std::string* error) {
    return readWith(data, error, &ImageReader::probe);
}

namespace {

using SourceProbe = std::optional<ImageProperties> (*)(ImageByteSource&, std::string&);

// The formats whose headers are read where they lie in a source; nullptr for those read whole.
SourceProbe probeInPlace(ImageFormat format) {
    switch (format) {
        case ImageFormat::PNG:
            return sim::media::probePng;
        case ImageFormat::JPEG:
            return sim::media::probeJpeg;
        case ImageFormat::TIFF:
            return sim::media::probeTiff;
        case ImageFormat::GIF:
            return sim::media::probeGif;
        case ImageFormat::BMP:
            return sim::media::probeBmp;
        default:
            return nullptr;
    }
}

}  // namespace

std::optional<ImageProperties> readImageProperties(ImageByteSource& source, std::string* error) {
    std::string failure;
    std::optional<ImageProperties> properties;
    const std::optional<std::vector<std::uint8_t>> head = sim::media::readHead(source, failure);
    // A failed head read leaves the format Unknown and skips both branches, so failure keeps
    // readHead's message.
    const ImageFormat format = head ? detectImageFormat(*head) : ImageFormat::Unknown;
    if (auto* probe = head ? probeInPlace(format) : nullptr) {
        properties = probe(source, failure);
        if (!properties) {
            failure = fmt::format("unreadable {} image: {}", imageFormatName(format), failure);
        }
    } else if (head) {
        // Formats without a source probe (HEIC, WebP and undetected data) are read whole and
        // passed to the byte overload, which sets error itself; only a failed whole read reaches
        // the message below.
        if (const auto whole = sim::media::readWhole(source, failure)) {
            return readImageProperties(*whole, error);
        }
    }
    if (!properties && error != nullptr) {
        *error = std::move(failure);
    }
    return properties;
}

std::optional<Bitmap> decodeImage(std::span<const std::uint8_t> data, std::string* error) {
    return readWith(data, error, &ImageReader::decode);
}

std::optional<Bitmap> decodeImageAtLeast(std::span<const std::uint8_t> data, int minWidth,
                                         int minHeight, std::string* error) {
    // Only JPEG decodes at a reduced scale; every other format decodes at full size and ignores
    // the minimums.
    if (detectImageFormat(data) != ImageFormat::JPEG) {
        return decodeImage(data, error);
    }
    std::string failure;
    std::optional<Bitmap> result =
        sim::media::decodeJpegAtLeast(data, minWidth, minHeight, failure);
    // Worded like readWith's failures, so callers see one style whichever path ran.
    if (!result && error != nullptr) {
        *error =
            fmt::format("unreadable {} image: {}", imageFormatName(ImageFormat::JPEG), failure);
    }
    return result;
}

}  // namespace platform
