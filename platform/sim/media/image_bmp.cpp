/*
 * Probes and decodes BMP files, using stb_image as the fallback decoder. Probing and decoding both
 * begin with checkedBmpHeader, which also refuses files whose size does not fit the int length
 * stb_image takes. decodeBmp then refuses truncated raw pixel data and missing colour tables, and
 * tries bmpRows for the layouts it reads. The whole file goes to stb_image only when bmpRows
 * returns nothing and sets no error.
 */
#include <stb/stb_image.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "platform/sim/media/image_bmp_layout.h"
#include "platform/sim/media/image_byte_io.h"
#include "platform/sim/media/image_codecs.h"

namespace platform::sim::media {
namespace {

std::string decoderFailure() {
    const char* reason = stbi_failure_reason();
    // stbi_failure_reason can be null when no reason was recorded.
    return reason != nullptr ? reason : "the image data cannot be read";
}

// Lets unique_ptr free stb_image's buffer on every return path.
struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

// The headers alone, which the size of the whole file is checked against: stb_image's header
// reader never looks past them.
std::optional<ImageProperties> probeHeaders(Bytes data, std::uint64_t fileSize,
                                            std::string& error) {
    if (!checkedBmpHeader(data, fileSize, error)) {
        return std::nullopt;
    }
    int width = 0;
    int height = 0;
    int components = 0;
    // The int cast holds because checkedBmpHeader refused file sizes above INT_MAX. Four
    // components are reported as alpha.
    if (!stbi_info_from_memory(data.data(), int(data.size()), &width, &height, &components)) {
        error = decoderFailure();
        return std::nullopt;
    }
    return ImageProperties{ImageFormat::BMP, width, height, components == 4};
}

}  // namespace

std::optional<ImageProperties> probeBmp(Bytes data, std::string& error) {
    return probeHeaders(data, data.size(), error);
}

std::optional<ImageProperties> probeBmp(ImageByteSource& source, std::string& error) {
    // Only the headers are read, at most kBmpHeadersMaxSize bytes, while the real file size is
    // passed separately for the size checks.
    std::vector<std::uint8_t> head(std::min<std::uint64_t>(kBmpHeadersMaxSize, source.size()));
    const std::optional<std::size_t> got = source.readAt(0, head, error);
    if (!got) {
        return std::nullopt;
    }
    // A short read shrinks the buffer, and the header checks then report what is missing.
    head.resize(*got);
    return probeHeaders(head, source.size(), error);
}

namespace {

// The picture of the layouts read a row at a time, by the same reader: the whole picture and the
// rows handed out are the same pixels, with black where a palette index has no colour.
std::optional<Bitmap> decodeRows(ImageRows& rows, std::string& error) {
    std::optional<Bitmap> bitmap = makeBitmap(rows.width(), rows.height(), rows.alphaInfo());
    if (!bitmap) {
        error = "the image is too large";
        return std::nullopt;
    }
    // The reader writes straight into the bitmap's rows. Fewer rows than the height counts as
    // failure.
    std::vector<std::uint8_t*> pointers;
    pointers.reserve(std::size_t(bitmap->height));
    for (int y = 0; y < bitmap->height; ++y) {
        pointers.push_back(bitmap->row(y));
    }
    if (rows.read(pointers.data(), bitmap->height, error) != bitmap->height) {
        return std::nullopt;
    }
    return bitmap;
}

}  // namespace

std::optional<Bitmap> decodeBmp(Bytes data, std::string& error) {
    const std::optional<BmpHeader> header = checkedBmpHeader(data, data.size(), error);
    if (!header || !plausibleBmpData(*header, data.size(), error)) {
        return std::nullopt;
    }
    if (bmpColourTableMissing(*header)) {
        error = "the colour table is missing";
        return std::nullopt;
    }
    SpanSource source(data);
    if (std::unique_ptr<ImageRows> rows = bmpRows(source, error)) {
        return decodeRows(*rows, error);
    }
    // A null reader with an error set means the file was refused. With no error, the layout is one
    // bmpRows does not handle, and stb_image decodes the file instead.
    if (!error.empty()) {
        return std::nullopt;
    }
    int width = 0;
    int height = 0;
    int components = 0;
    std::unique_ptr<stbi_uc, StbFree> pixels(
        stbi_load_from_memory(data.data(), int(data.size()), &width, &height, &components, 0));
    if (!pixels || (components != 3 && components != 4)) {
        error = pixels ? "the image layout is not supported" : decoderFailure();
        return std::nullopt;
    }
    std::optional<Bitmap> bitmap =
        makeBitmap(width, height, components == 4 ? AlphaInfo::Last : AlphaInfo::None);
    if (!bitmap) {
        error = "the image is too large";
        return std::nullopt;
    }
    // Both buffers hold packed rows with the same bytes per pixel, so they are the same size and
    // are copied in one go.
    std::copy(pixels.get(), pixels.get() + bitmap->pixels.size(), bitmap->pixels.begin());
    return bitmap;
}

}  // namespace platform::sim::media
