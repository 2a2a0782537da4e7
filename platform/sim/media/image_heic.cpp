#include <libheif/heif.h>

#include <cstring>
#include <memory>

#include "platform/sim/media/image_codecs.h"
#include "platform/sim/media/image_heic_library.h"

// The primary image of a HEIF file; libheif applies the file's rotation and mirroring.

namespace platform::sim::media {
namespace {

using Context = std::unique_ptr<heif_context, decltype(HeifLibrary::contextFree)>;
using Handle = std::unique_ptr<heif_image_handle, decltype(HeifLibrary::handleRelease)>;
using Image = std::unique_ptr<heif_image, decltype(HeifLibrary::imageRelease)>;

struct Primary {
    const HeifLibrary& heif;
    Context context;
    Handle handle;
};

bool succeeded(const heif_error& result, std::string& error) {
    if (result.code == heif_error_Ok) {
        return true;
    }
    error = result.message != nullptr ? result.message : "the HEIF data cannot be read";
    return false;
}

// The context reads from the caller's bytes without copying them; they outlive it.
std::optional<Primary> openPrimary(Bytes data, std::string& error) {
    const HeifLibrary* heif = heifLibrary(error);
    if (heif == nullptr) {
        return std::nullopt;
    }
    Primary primary{*heif, Context(heif->contextAlloc(), heif->contextFree),
                    Handle(nullptr, heif->handleRelease)};
    if (!primary.context) {
        error = "out of memory";
        return std::nullopt;
    }
    heif->setMaximumImageSizeLimit(primary.context.get(), kMaxImageSide);
    heif_image_handle* handle = nullptr;
    if (!succeeded(heif->readFromMemoryWithoutCopy(primary.context.get(), data.data(), data.size(),
                                                   nullptr),
                   error) ||
        !succeeded(heif->getPrimaryImageHandle(primary.context.get(), &handle), error)) {
        return std::nullopt;
    }
    primary.handle.reset(handle);
    if (!checkImageSize(heif->handleWidth(handle), heif->handleHeight(handle), error)) {
        return std::nullopt;
    }
    return primary;
}

AlphaInfo alphaOf(const Primary& primary) {
    const heif_image_handle* handle = primary.handle.get();
    if (!primary.heif.handleHasAlpha(handle)) {
        return AlphaInfo::None;
    }
    return primary.heif.handleIsPremultiplied(handle) ? AlphaInfo::PremultipliedLast
                                                      : AlphaInfo::Last;
}

}  // namespace

std::optional<ImageProperties> probeHeic(Bytes data, std::string& error) {
    std::optional<Primary> primary = openPrimary(data, error);
    if (!primary) {
        return std::nullopt;
    }
    const heif_image_handle* handle = primary->handle.get();
    return ImageProperties{ImageFormat::HEIC, primary->heif.handleWidth(handle),
                           primary->heif.handleHeight(handle),
                           alphaOf(*primary) != AlphaInfo::None};
}

std::optional<Bitmap> decodeHeic(Bytes data, std::string& error) {
    std::optional<Primary> primary = openPrimary(data, error);
    if (!primary) {
        return std::nullopt;
    }
    const HeifLibrary& heif = primary->heif;
    AlphaInfo alpha = alphaOf(*primary);
    heif_chroma chroma =
        alpha == AlphaInfo::None ? heif_chroma_interleaved_RGB : heif_chroma_interleaved_RGBA;
    heif_image* decoded = nullptr;
    if (!succeeded(
            heif.decodeImage(primary->handle.get(), &decoded, heif_colorspace_RGB, chroma, nullptr),
            error)) {
        return std::nullopt;
    }
    Image image(decoded, heif.imageRelease);
    int stride = 0;
    const std::uint8_t* plane = heif.planeReadonly(image.get(), heif_channel_interleaved, &stride);
    std::optional<Bitmap> bitmap =
        makeBitmap(heif.imageWidth(image.get(), heif_channel_interleaved),
                   heif.imageHeight(image.get(), heif_channel_interleaved), alpha);
    if (plane == nullptr || !bitmap || std::size_t(stride) < bitmap->bytesPerRow ||
        heif.bitsPerPixelRange(image.get(), heif_channel_interleaved) != 8) {
        error = "the decoded image has an unexpected layout";
        return std::nullopt;
    }
    for (int y = 0; y < bitmap->height; ++y) {
        std::memcpy(bitmap->row(y), plane + std::size_t(y) * std::size_t(stride),
                    bitmap->bytesPerRow);
    }
    return bitmap;
}

}  // namespace platform::sim::media
