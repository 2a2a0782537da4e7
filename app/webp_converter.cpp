#include "app/webp_converter.h"

#include <memory>
#include <utility>

#include "app/image_category.h"
#include "platform/bundle.h"
#include "platform/image.h"

namespace menuvia {
namespace {

namespace webp = platform::webp;
using platform::AlphaInfo;
using platform::Bitmap;
using platform::ByteOrder;

constexpr float kPresetQuality = 75;

void fail(std::optional<WebpError>* error, const char* description) {
    if (error) {
        *error = WebpError{platform::Bundle::main().bundleIdentifier() + ".errorDomain",
                           kWebpErrorCode, description};
    }
}

enum class Import { RGB, RGBA, BGRA };

struct ImportablePixels {
    std::shared_ptr<const Bitmap> bitmap;
    Import import = Import::RGBA;
};

// The encoder takes RGB, RGBA or BGRA rows with straight colours. Those layouts go in as they
// are; every other one is converted to straight RGBA first: premultiplied colours would darken
// semi-transparent edges, and a layout the encoder cannot read would give an empty file.
ImportablePixels importable(std::shared_ptr<const Bitmap> bitmap) {
    const bool defaultOrder = bitmap->byteOrder == ByteOrder::Default;
    if (bitmap->alphaInfo == AlphaInfo::None && defaultOrder) {
        return {std::move(bitmap), Import::RGB};
    }
    if (bitmap->alphaInfo == AlphaInfo::Last && defaultOrder) {
        return {std::move(bitmap), Import::RGBA};
    }
    if (bitmap->alphaInfo == AlphaInfo::First && bitmap->byteOrder == ByteOrder::Little32) {
        return {std::move(bitmap), Import::BGRA};
    }
    auto straight =
        std::make_shared<const Bitmap>(platform::convertBitmap(*bitmap, AlphaInfo::Last));
    return {std::move(straight), Import::RGBA};
}

bool importPixels(webp::Picture& picture, const ImportablePixels& pixels) {
    const auto* bytes = pixels.bitmap->pixels.data();
    const auto bytesPerRow = static_cast<int>(pixels.bitmap->bytesPerRow);
    switch (pixels.import) {
        case Import::RGB:
            return picture.importRGB(bytes, bytesPerRow);
        case Import::BGRA:
            return picture.importBGRA(bytes, bytesPerRow);
        case Import::RGBA:
            break;
    }
    return picture.importRGBA(bytes, bytesPerRow);
}

// Import, conversion, clean-up and encoding into the picture's writer; false when no WebP file
// came out of them.
bool encodePixels(const webp::Config& config, webp::Picture& picture,
                  const ImportablePixels& pixels) {
    if (!importPixels(picture, pixels)) {
        return false;
    }
    // Imported rows may already be YUV, in which case there is nothing to convert; the result
    // of this step does not matter.
    (void)picture.argbToYUVA(picture.colorspace());
    picture.cleanupTransparentArea();
    return webp::encode(config, picture);
}

}  // namespace

std::optional<platform::Data> WebpConverter::convertImageToWebP(const Image& image,
                                                                const ConfigBlock& configBlock,
                                                                std::optional<WebpError>* error) {
    webp::Config config;
    if (!webp::configInit(config, webp::Preset::Default, kPresetQuality)) {
        fail(error, kWebpPresetFailed);
        return std::nullopt;
    }
    if (configBlock) {
        configBlock(config);
    }
    config.imageHint = webp::ImageHint::Default;
    if (!webp::validateConfig(config)) {
        fail(error, kWebpConfigOutOfRange);
        return std::nullopt;
    }
    webp::Picture picture;
    if (!picture.init()) {
        fail(error, kWebpPictureVersionMismatch);
        return std::nullopt;
    }
    picture.setColorspace(webp::Colorspace::YUV420);
    webp::MemoryWriter writer;
    writer.init();
    picture.setWriter(writer);

    auto cgImage = image.CGImage();
    if (!cgImage || cgImage->pixels.empty()) {
        return std::nullopt;
    }
    picture.setWidth(cgImage->width);
    picture.setHeight(cgImage->height);
    const bool encoded = encodePixels(config, picture, importable(std::move(cgImage)));

    std::optional<platform::Data> result;
    if (encoded && !writer.bytes().empty()) {
        result.emplace(writer.bytes().begin(), writer.bytes().end());
    }
    picture.free();
    writer.clear();
    return result;
}

void webpConfigBlock(platform::webp::Config& config) {
    config.lossless = 0;
    config.method = 4;
}

}  // namespace menuvia
