/*
 * Reads the primary image of a HEIF file through the runtime-loaded libheif, for its size and
 * alpha, as a whole bitmap, or row by row. openPrimary builds a context over the caller's bytes
 * and fetches the primary image handle, which is all probeHeic needs. decodePrimary decodes that
 * handle to interleaved 8-bit RGB or RGBA and checks the plane's layout. decodeHeic copies the
 * plane into a new bitmap, while heicRows reads the whole source into a vector that HeicRows keeps
 * alive because the context reads straight from it.
 */
#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/sim/media/image_byte_io.h"
#include "platform/sim/media/image_codecs.h"
#include "platform/sim/media/image_heic_library.h"

// The primary image of a HEIF file; libheif applies the file's rotation and mirroring.

namespace platform::sim::media {
namespace {

using Context = std::unique_ptr<heif_context, decltype(HeifLibrary::contextFree)>;
using Handle = std::unique_ptr<heif_image_handle, decltype(HeifLibrary::handleRelease)>;
using Image = std::unique_ptr<heif_image, decltype(HeifLibrary::imageRelease)>;

// Members are destroyed in reverse order, so the handle is released before the context it came
// from is freed.
struct Primary {
    const HeifLibrary& heif;
    Context context;
    Handle handle;
};

// libheif reports failure in the returned struct; any code but Ok fills error with its message, or
// a fixed text when the message is null.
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
    // The handle starts empty, and an empty unique_ptr never calls handleRelease, so an early
    // return frees only the context.
    Primary primary{*heif, Context(heif->contextAlloc(), heif->contextFree),
                    Handle(nullptr, heif->handleRelease)};
    if (!primary.context) {
        error = "out of memory";
        return std::nullopt;
    }
    // Set before the data is read, so the limit governs the reading that follows.
    heif->setMaximumImageSizeLimit(primary.context.get(), kMaxImageSide);
    heif_image_handle* handle = nullptr;
    // The handle is asked for only after the read succeeds; whichever call fails leaves its
    // message in error.
    if (!succeeded(heif->readFromMemoryWithoutCopy(primary.context.get(), data.data(), data.size(),
                                                   nullptr),
                   error) ||
        !succeeded(heif->getPrimaryImageHandle(primary.context.get(), &handle), error)) {
        return std::nullopt;
    }
    // Owned before the size check, so a refused size still releases the handle on return.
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

namespace {

// The primary image decoded by libheif, which gives only the whole picture: its rows are read
// from libheif's own buffer rather than copied into a bitmap first.
struct DecodedPrimary {
    Primary primary;
    Image image;
    AlphaInfo alpha = AlphaInfo::None;
    int width = 0;
    int height = 0;
    std::size_t rowBytes = 0;
    // plane points into the image owned by image, so it is valid only while this object lives;
    // stride is libheif's distance between rows.
    const std::uint8_t* plane = nullptr;
    std::size_t stride = 0;

    const std::uint8_t* row(int y) const { return plane + std::size_t(y) * stride; }
};

std::optional<DecodedPrimary> decodePrimary(Bytes data, std::string& error) {
    std::optional<Primary> primary = openPrimary(data, error);
    if (!primary) {
        return std::nullopt;
    }
    const HeifLibrary& heif = primary->heif;
    const AlphaInfo alpha = alphaOf(*primary);
    heif_chroma chroma =
        alpha == AlphaInfo::None ? heif_chroma_interleaved_RGB : heif_chroma_interleaved_RGBA;
    heif_image* decoded = nullptr;
    if (!succeeded(
            heif.decodeImage(primary->handle.get(), &decoded, heif_colorspace_RGB, chroma, nullptr),
            error)) {
        return std::nullopt;
    }
    // The decoded image is owned at once, so each later failure return releases it along with the
    // context.
    DecodedPrimary result{std::move(*primary), Image(decoded, heif.imageRelease), alpha};
    int stride = 0;
    result.plane = heif.planeReadonly(decoded, heif_channel_interleaved, &stride);
    result.width = heif.imageWidth(decoded, heif_channel_interleaved);
    result.height = heif.imageHeight(decoded, heif_channel_interleaved);
    // Three bytes a pixel without alpha, four with: width 100 with alpha gives 400. A negative
    // width or stride becomes 0 instead of wrapping to a huge unsigned value.
    result.rowBytes = std::size_t(std::max(result.width, 0)) * (alpha == AlphaInfo::None ? 3 : 4);
    result.stride = std::size_t(std::max(stride, 0));
    // Rows are later copied as rowBytes of 8-bit samples, so a missing plane, a refused size, a
    // stride shorter than the pixels or samples of another depth are refused.
    if (result.plane == nullptr || !imageSizeAllowed(result.width, result.height) ||
        result.stride < result.rowBytes ||
        heif.bitsPerPixelRange(decoded, heif_channel_interleaved) != 8) {
        error = "the decoded image has an unexpected layout";
        return std::nullopt;
    }
    return result;
}

class HeicRows final : public ImageRows {
  public:
    HeicRows(std::vector<std::uint8_t> file, DecodedPrimary decoded)
        : file_(std::move(file)), decoded_(std::move(decoded)) {}

    int width() const override { return decoded_.width; }
    int height() const override { return decoded_.height; }
    AlphaInfo alphaInfo() const override { return decoded_.alpha; }

    int read(std::uint8_t** rows, int count, std::string&) override {
        // Clamped to the rows left: with height 10, next_ 8 and count 16, two rows are copied and
        // later calls return 0. Nothing here can fail, so the error is never set.
        count = std::min(count, decoded_.height - next_);
        for (int i = 0; i < count; ++i, ++next_) {
            std::memcpy(rows[i], decoded_.row(next_), decoded_.rowBytes);
        }
        return count;
    }

  private:
    // Declared before decoded_, so it is destroyed after the context that reads it.
    std::vector<std::uint8_t> file_;  // the context reads from it without a copy
    DecodedPrimary decoded_;
    int next_ = 0;
};

}  // namespace

std::optional<Bitmap> decodeHeic(Bytes data, std::string& error) {
    std::optional<DecodedPrimary> decoded = decodePrimary(data, error);
    if (!decoded) {
        return std::nullopt;
    }
    std::optional<Bitmap> bitmap = makeBitmap(decoded->width, decoded->height, decoded->alpha);
    if (!bitmap) {
        error = "the decoded image has an unexpected layout";
        return std::nullopt;
    }
    for (int y = 0; y < bitmap->height; ++y) {
        std::memcpy(bitmap->row(y), decoded->row(y), bitmap->bytesPerRow);
    }
    return bitmap;
}

std::unique_ptr<ImageRows> heicRows(ImageByteSource& source, std::string& error) {
    // The context reads only from memory, so the whole source is read first. Moving the vector
    // into HeicRows keeps its buffer, so the context's pointer stays valid.
    std::optional<std::vector<std::uint8_t>> file = readWhole(source, error);
    if (!file) {
        return nullptr;
    }
    std::optional<DecodedPrimary> decoded = decodePrimary(*file, error);
    if (!decoded) {
        return nullptr;
    }
    return std::make_unique<HeicRows>(std::move(*file), std::move(*decoded));
}

}  // namespace platform::sim::media
