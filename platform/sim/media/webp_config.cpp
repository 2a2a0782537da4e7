/*
 * Converts between the program's own webp::Config and libwebp's WebPConfig field by field, and
 * builds or checks configurations through libwebp. configInit lets libwebp fill a WebPConfig for a
 * preset and quality, then copies it back. validateConfig copies a Config into native form and
 * asks libwebp whether it is acceptable. Preset and ImageHint map one to one onto the native
 * enumerations. Default, and any value not listed, falls to the native default.
 */
#include "platform/sim/media/webp_native.h"

namespace platform::webp {
namespace {

WebPPreset nativePreset(Preset preset) {
    switch (preset) {
        case Preset::Picture:
            return WEBP_PRESET_PICTURE;
        case Preset::Photo:
            return WEBP_PRESET_PHOTO;
        case Preset::Drawing:
            return WEBP_PRESET_DRAWING;
        case Preset::Icon:
            return WEBP_PRESET_ICON;
        case Preset::Text:
            return WEBP_PRESET_TEXT;
        case Preset::Default:
            break;
    }
    return WEBP_PRESET_DEFAULT;
}

WebPImageHint nativeHint(ImageHint hint) {
    switch (hint) {
        case ImageHint::Picture:
            return WEBP_HINT_PICTURE;
        case ImageHint::Photo:
            return WEBP_HINT_PHOTO;
        case ImageHint::Graph:
            return WEBP_HINT_GRAPH;
        case ImageHint::Default:
            break;
    }
    return WEBP_HINT_DEFAULT;
}

// Inverse of nativeHint. Any other native value becomes Default, so fromNative followed by
// toNative turns it into WEBP_HINT_DEFAULT.
ImageHint hintOf(WebPImageHint hint) {
    switch (hint) {
        case WEBP_HINT_PICTURE:
            return ImageHint::Picture;
        case WEBP_HINT_PHOTO:
            return ImageHint::Photo;
        case WEBP_HINT_GRAPH:
            return ImageHint::Graph;
        default:
            return ImageHint::Default;
    }
}

}  // namespace

WebPConfig toNative(const Config& config) {
    // Value-initialised, so any member of WebPConfig that is not copied below is zero rather than
    // indeterminate.
    WebPConfig native{};
    native.lossless = config.lossless;
    native.quality = config.quality;
    native.method = config.method;
    native.image_hint = nativeHint(config.imageHint);
    native.target_size = config.targetSize;
    native.target_PSNR = config.targetPSNR;
    native.segments = config.segments;
    native.sns_strength = config.snsStrength;
    native.filter_strength = config.filterStrength;
    native.filter_sharpness = config.filterSharpness;
    native.filter_type = config.filterType;
    native.autofilter = config.autofilter;
    native.alpha_compression = config.alphaCompression;
    native.alpha_filtering = config.alphaFiltering;
    native.alpha_quality = config.alphaQuality;
    native.pass = config.pass;
    native.show_compressed = config.showCompressed;
    native.preprocessing = config.preprocessing;
    native.partitions = config.partitions;
    native.partition_limit = config.partitionLimit;
    native.emulate_jpeg_size = config.emulateJpegSize;
    native.thread_level = config.threadLevel;
    native.low_memory = config.lowMemory;
    native.near_lossless = config.nearLossless;
    native.exact = config.exact;
    native.use_delta_palette = config.useDeltaPalette;
    native.use_sharp_yuv = config.useSharpYuv;
    native.qmin = config.qmin;
    native.qmax = config.qmax;
    return native;
}

Config fromNative(const WebPConfig& native) {
    // Copies back the same fields that toNative sets. Any other member of Config keeps the value
    // its own initialisers give it.
    Config config;
    config.lossless = native.lossless;
    config.quality = native.quality;
    config.method = native.method;
    config.imageHint = hintOf(native.image_hint);
    config.targetSize = native.target_size;
    config.targetPSNR = native.target_PSNR;
    config.segments = native.segments;
    config.snsStrength = native.sns_strength;
    config.filterStrength = native.filter_strength;
    config.filterSharpness = native.filter_sharpness;
    config.filterType = native.filter_type;
    config.autofilter = native.autofilter;
    config.alphaCompression = native.alpha_compression;
    config.alphaFiltering = native.alpha_filtering;
    config.alphaQuality = native.alpha_quality;
    config.pass = native.pass;
    config.showCompressed = native.show_compressed;
    config.preprocessing = native.preprocessing;
    config.partitions = native.partitions;
    config.partitionLimit = native.partition_limit;
    config.emulateJpegSize = native.emulate_jpeg_size;
    config.threadLevel = native.thread_level;
    config.lowMemory = native.low_memory;
    config.nearLossless = native.near_lossless;
    config.exact = native.exact;
    config.useDeltaPalette = native.use_delta_palette;
    config.useSharpYuv = native.use_sharp_yuv;
    config.qmin = native.qmin;
    config.qmax = native.qmax;
    return config;
}

// On failure, config is left untouched and false is returned. On success, every field that
// fromNative copies is overwritten with libwebp's values for the preset and quality.
bool configInit(Config& config, Preset preset, float quality) {
    WebPConfig native{};
    // WebPConfigPreset also checks the encoder ABI version that libwebp was built with, so a
    // mismatched library makes this return false.
    if (!WebPConfigPreset(&native, nativePreset(preset), quality)) {
        return false;
    }
    config = fromNative(native);
    return true;
}

// The check runs on the native copy, so it judges exactly what toNative would hand the encoder.
// The result is true only when libwebp accepts the whole configuration.
bool validateConfig(const Config& config) {
    WebPConfig native = toNative(config);
    return WebPValidateConfig(&native) != 0;
}

}  // namespace platform::webp
