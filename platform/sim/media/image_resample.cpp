/*
 * Scales a bitmap with stb_image_resize into a new bitmap with the same alpha kind and byte order.
 * It reads either the whole source or only its top-left share, given by right and bottom.
 */
#include <stb/stb_image_resize.h>

#include <fmt/format.h>

#include "platform/image.h"
#include "platform/sim/media/image_resample_area.h"

namespace platform {
namespace sim::media {

// Gamma-aware filtering (colours are averaged as light, not as sRGB numbers), Mitchell when
// shrinking and Catmull-Rom when enlarging, edges clamped so borders do not darken.
std::optional<Bitmap> resampleArea(const Bitmap& bitmap, int width, int height, float right,
                                   float bottom, std::string* error) {
    std::string failure;
    std::optional<Bitmap> result;
    if (!bitmap.isValid()) {
        failure = "the bitmap is empty or its pixel buffer is too small";
    } else if (!imageSizeAllowed(width, height)) {
        failure = fmt::format("cannot resample to {} x {} pixels", width, height);
    } else {
        result = makeBitmap(width, height, bitmap.alphaInfo, bitmap.byteOrder);
        int alphaChannel = componentOffsets(bitmap.alphaInfo, bitmap.byteOrder).alpha;
        // Premultiplied colour is flagged so the filter does not weight colours by alpha a second
        // time.
        int flags = bitmap.isPremultiplied() ? STBIR_FLAG_ALPHA_PREMULTIPLIED : 0;
        // The region runs from (0, 0) to (right, bottom) as fractions of the source, so 1 and 1
        // cover the whole bitmap; a zero return is taken as an allocation failure.
        bool resampled =
            stbir_resize_region(bitmap.pixels.data(), bitmap.width, bitmap.height,
                                int(bitmap.bytesPerRow), result->pixels.data(), width, height,
                                int(result->bytesPerRow), STBIR_TYPE_UINT8, bitmap.bytesPerPixel(),
                                alphaChannel, flags, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP,
                                STBIR_FILTER_DEFAULT, STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_SRGB,
                                nullptr, 0, 0, right, bottom) != 0;
        if (!resampled) {
            failure = "out of memory while resampling";
            result.reset();
        }
    }
    // error is left untouched on success and when it is null.
    if (!result && error != nullptr) {
        *error = std::move(failure);
    }
    return result;
}

}  // namespace sim::media

std::optional<Bitmap> resampleBitmap(const Bitmap& bitmap, int width, int height,
                                     std::string* error) {
    // The whole bitmap, with no partial blocks to leave out.
    return sim::media::resampleArea(bitmap, width, height, 1, 1, error);
}

}  // namespace platform
