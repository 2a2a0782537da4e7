#include <webp/decode.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include <fmt/format.h>

#include "platform/sim/media/image_codecs.h"

namespace platform::sim::media {
namespace {

std::string describe(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_OUT_OF_MEMORY:
            return "out of memory";
        case VP8_STATUS_UNSUPPORTED_FEATURE:
            return "the file uses a feature that is not supported";
        case VP8_STATUS_NOT_ENOUGH_DATA:
            return "the image data is truncated";
        default:
            return "the image data is damaged";
    }
}

std::optional<WebPBitstreamFeatures> readFeatures(Bytes data, std::string& error) {
    WebPBitstreamFeatures features{};
    VP8StatusCode status = WebPGetFeatures(data.data(), data.size(), &features);
    if (status != VP8_STATUS_OK) {
        error = describe(status);
        return std::nullopt;
    }
    if (!checkImageSize(features.width, features.height, error)) {
        return std::nullopt;
    }
    if (features.has_animation) {
        error = "animated WebP images are not supported";
        return std::nullopt;
    }
    return features;
}

// Lossless data may refer back to any pixel decoded before, so its decoder holds the whole
// picture as 32-bit pixels whatever the caller asks for: a few bytes can claim a gigabyte. Such
// a picture is refused before decoding when that memory is more than a picture may take.
bool losslessFitsInMemory(const WebPBitstreamFeatures& features, std::string& error) {
    constexpr int kLosslessFormat = 2;
    const std::int64_t needed = std::int64_t{features.width} * features.height * 4;
    if (features.format != kLosslessFormat || needed <= kMaxPictureMemory) {
        return true;
    }
    error = fmt::format(
        "the image is too large to read: {} x {} pixels stored losslessly need more than the {} "
        "MiB of memory a picture may take",
        features.width, features.height, kMaxPictureMemory / (1024 * 1024));
    return false;
}

struct DecodedBufferFree {
    void operator()(WebPDecBuffer* buffer) const { WebPFreeDecBuffer(buffer); }
};

}  // namespace

std::optional<ImageProperties> probeWebp(Bytes data, std::string& error) {
    std::optional<WebPBitstreamFeatures> features = readFeatures(data, error);
    if (!features) {
        return std::nullopt;
    }
    return ImageProperties{ImageFormat::WebP, features->width, features->height,
                           features->has_alpha != 0};
}

std::optional<Bitmap> decodeWebp(Bytes data, std::string& error) {
    std::optional<WebPBitstreamFeatures> features = readFeatures(data, error);
    if (features && !losslessFitsInMemory(*features, error)) {
        return std::nullopt;
    }
    WebPDecoderConfig config;
    if (!features || !WebPInitDecoderConfig(&config)) {
        error = features ? "the WebP decoder cannot be set up" : error;
        return std::nullopt;
    }
    AlphaInfo alpha = features->has_alpha ? AlphaInfo::Last : AlphaInfo::None;
    config.output.colorspace = features->has_alpha ? MODE_RGBA : MODE_RGB;
    // The decoder takes the output memory itself; it touches only the rows it decodes, so
    // damaged data fails without filling a huge buffer.
    VP8StatusCode status = WebPDecode(data.data(), data.size(), &config);
    std::unique_ptr<WebPDecBuffer, DecodedBufferFree> output(&config.output);
    if (status != VP8_STATUS_OK) {
        error = describe(status);
        return std::nullopt;
    }
    const WebPRGBABuffer& rgba = config.output.u.RGBA;
    std::optional<Bitmap> bitmap = makeBitmap(config.output.width, config.output.height, alpha);
    if (!bitmap || std::size_t(rgba.stride) < bitmap->bytesPerRow) {
        error = "the decoded image has an unexpected layout";
        return std::nullopt;
    }
    for (int y = 0; y < bitmap->height; ++y) {
        std::memcpy(bitmap->row(y), rgba.rgba + std::size_t(y) * std::size_t(rgba.stride),
                    bitmap->bytesPerRow);
    }
    return bitmap;
}

}  // namespace platform::sim::media
