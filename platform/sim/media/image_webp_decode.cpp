#include <webp/decode.h>

#include <cstring>
#include <memory>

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
