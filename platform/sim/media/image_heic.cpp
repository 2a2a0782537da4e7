#include <libheif/heif.h>

#include <cstring>
#include <memory>

#include "platform/sim/media/image_codecs.h"

// The primary image of a HEIF file; libheif applies the file's rotation and mirroring.

namespace platform::sim::media {
namespace {

struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease {
    void operator()(heif_image* image) const { heif_image_release(image); }
};

struct Primary {
    std::unique_ptr<heif_context, ContextFree> context;
    std::unique_ptr<heif_image_handle, HandleRelease> handle;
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
    Primary primary;
    primary.context.reset(heif_context_alloc());
    if (!primary.context) {
        error = "out of memory";
        return std::nullopt;
    }
    heif_context_set_maximum_image_size_limit(primary.context.get(), kMaxImageSide);
    heif_image_handle* handle = nullptr;
    if (!succeeded(heif_context_read_from_memory_without_copy(primary.context.get(), data.data(),
                                                              data.size(), nullptr),
                   error) ||
        !succeeded(heif_context_get_primary_image_handle(primary.context.get(), &handle), error)) {
        return std::nullopt;
    }
    primary.handle.reset(handle);
    if (!checkImageSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle),
                        error)) {
        return std::nullopt;
    }
    return primary;
}

AlphaInfo alphaOf(const heif_image_handle* handle) {
    if (!heif_image_handle_has_alpha_channel(handle)) {
        return AlphaInfo::None;
    }
    return heif_image_handle_is_premultiplied_alpha(handle) ? AlphaInfo::PremultipliedLast
                                                            : AlphaInfo::Last;
}

}  // namespace

std::optional<ImageProperties> probeHeic(Bytes data, std::string& error) {
    std::optional<Primary> primary = openPrimary(data, error);
    if (!primary) {
        return std::nullopt;
    }
    const heif_image_handle* handle = primary->handle.get();
    return ImageProperties{ImageFormat::HEIC, heif_image_handle_get_width(handle),
                           heif_image_handle_get_height(handle),
                           alphaOf(handle) != AlphaInfo::None};
}

std::optional<Bitmap> decodeHeic(Bytes data, std::string& error) {
    std::optional<Primary> primary = openPrimary(data, error);
    if (!primary) {
        return std::nullopt;
    }
    AlphaInfo alpha = alphaOf(primary->handle.get());
    heif_chroma chroma =
        alpha == AlphaInfo::None ? heif_chroma_interleaved_RGB : heif_chroma_interleaved_RGBA;
    heif_image* decoded = nullptr;
    if (!succeeded(heif_decode_image(primary->handle.get(), &decoded, heif_colorspace_RGB, chroma,
                                     nullptr),
                   error)) {
        return std::nullopt;
    }
    std::unique_ptr<heif_image, ImageRelease> image(decoded);
    int stride = 0;
    const std::uint8_t* plane =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    std::optional<Bitmap> bitmap =
        makeBitmap(heif_image_get_width(image.get(), heif_channel_interleaved),
                   heif_image_get_height(image.get(), heif_channel_interleaved), alpha);
    if (plane == nullptr || !bitmap || std::size_t(stride) < bitmap->bytesPerRow ||
        heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved) != 8) {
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
