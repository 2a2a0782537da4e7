#pragma once

// Still images: format detection by content, decoding to pixels described the way the platform
// describes them (alpha information, bits per pixel, bytes per row, byte order), encoding to
// JPEG, PNG and TIFF, and high-quality resampling.
//
// Every function works on bytes in memory; reading and writing files is the caller's business,
// so sandbox rules apply where the bytes are fetched. Bad input never throws: the functions
// return nothing and, when asked, say why in `error`.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ImageFormat { Unknown, PNG, JPEG, TIFF, GIF, BMP, HEIC, WebP };

// Where alpha sits in a pixel and whether colours are premultiplied by it. The numbering is the
// platform's (0 to 7), so code that switches on raw values keeps working.
enum class AlphaInfo {
    None = 0,                // RGB
    PremultipliedLast = 1,   // RGBA, colours multiplied by alpha
    PremultipliedFirst = 2,  // ARGB, colours multiplied by alpha
    Last = 3,                // RGBA, straight colours
    First = 4,               // ARGB, straight colours
    NoneSkipLast = 5,        // RGBX, the fourth byte is ignored
    NoneSkipFirst = 6,       // XRGB
    Only = 7,                // A alone
};

// Default: the components lie in memory in the order AlphaInfo names them. Little32: each 32-bit
// pixel is stored little-endian, so ARGB lies in memory as B, G, R, A (and RGBA as A, B, G, R).
enum class ByteOrder { Default, Little32 };

// Decoded pixels, 8 bits per component, rows top to bottom.
struct Bitmap {
    int width = 0;
    int height = 0;
    AlphaInfo alphaInfo = AlphaInfo::None;
    ByteOrder byteOrder = ByteOrder::Default;
    std::size_t bytesPerRow = 0;
    std::vector<std::uint8_t> pixels;

    static constexpr int bitsPerComponent = 8;
    int bitsPerPixel() const;
    int bytesPerPixel() const { return bitsPerPixel() / 8; }
    bool hasAlpha() const;
    bool isPremultiplied() const;
    // The size is within the limits and the pixel buffer holds every row.
    bool isValid() const;
    const std::uint8_t* row(int y) const { return pixels.data() + bytesPerRow * std::size_t(y); }
    std::uint8_t* row(int y) { return pixels.data() + bytesPerRow * std::size_t(y); }
};

// Byte offsets of the components inside one pixel of a layout; -1 where the layout has none.
struct ComponentOffsets {
    int red = -1;
    int green = -1;
    int blue = -1;
    int alpha = -1;
};
ComponentOffsets componentOffsets(AlphaInfo alphaInfo, ByteOrder byteOrder);
int bitsPerPixel(AlphaInfo alphaInfo);

// A blank bitmap of the layout (all bytes zero, rows packed), or nothing when the size is not
// positive or above the limits below.
std::optional<Bitmap> makeBitmap(int width, int height, AlphaInfo alphaInfo,
                                 ByteOrder byteOrder = ByteOrder::Default);

// The same pixels in another layout: alpha is premultiplied or divided out as the layouts
// require; a layout without alpha drops it (premultiplied colours stay as they are, which is
// the picture composited over black), a layout with alpha gains an opaque one. An invalid
// bitmap gives an empty one.
Bitmap convertBitmap(const Bitmap& bitmap, AlphaInfo alphaInfo,
                     ByteOrder byteOrder = ByteOrder::Default);

// Images beyond these are refused before any pixel memory is taken.
inline constexpr int kMaxImageSide = 65535;
inline constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 28;
bool imageSizeAllowed(std::int64_t width, std::int64_t height);
// The memory one picture may take while it is read or converted, where a decoder or an encoder
// needs more than a few rows of it at once (progressive JPEG, lossless WebP, a WebP target).
inline constexpr std::int64_t kMaxPictureMemory = std::int64_t{512} * 1024 * 1024;
// The memory a conversion may take whose target needs the whole picture at once (WebP): the
// decoded pixels and the encoder's copy of them. Room for a 100-megapixel photo, while a few
// bytes claiming the largest canvas are still turned away.
inline constexpr std::int64_t kMaxWholePictureConversionMemory = std::int64_t{1024} * 1024 * 1024;

// The format the bytes are in, judged by their signature; the file name plays no part.
ImageFormat detectImageFormat(std::span<const std::uint8_t> data);
std::string_view imageFormatName(ImageFormat format);
// The format a file-name extension ("png", "JPG", "tiff", ...) stands for; Unknown otherwise.
ImageFormat imageFormatForExtension(std::string_view extension);
bool canEncodeImageFormat(ImageFormat format);

struct ImageProperties {
    ImageFormat format = ImageFormat::Unknown;
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
};

// Size and alpha from the headers where the format allows it, without decoding the pixels.
std::optional<ImageProperties> readImageProperties(std::span<const std::uint8_t> data,
                                                   std::string* error = nullptr);

// Decodes the image (the first frame or primary image where a file holds several). Opaque
// images come back as AlphaInfo::None; images with alpha as Last, or PremultipliedLast where
// the file stores premultiplied colours.
std::optional<Bitmap> decodeImage(std::span<const std::uint8_t> data, std::string* error = nullptr);

// As decodeImage, but a format that can decode at a reduced size cheaply (JPEG, by halves) does
// so, keeping at least minWidth x minHeight pixels (all of them when the image is smaller). For
// callers that shrink the image anyway.
std::optional<Bitmap> decodeImageAtLeast(std::span<const std::uint8_t> data, int minWidth,
                                         int minHeight, std::string* error = nullptr);

struct EncodeOptions {
    // JPEG only: 0 is the smallest file, 1 the best picture.
    double compressionFactor = 0.9;
};

// Encodes to PNG, JPEG or TIFF. PNG and TIFF keep the alpha channel when the bitmap has one
// (TIFF records whether it is premultiplied); JPEG has no alpha and drops it.
std::optional<std::vector<std::uint8_t>> encodeImage(const Bitmap& bitmap, ImageFormat format,
                                                     const EncodeOptions& options = {},
                                                     std::string* error = nullptr);

// The image in the data as JPEG: the bytes encodeImage(decodeImage(data), JPEG, options) gives.
// JPEG, PNG (an interlaced one decoded a band of rows at a time), TIFF, GIF, WebP and BMP stored
// as it is are read and written a strip of rows at a time, so the picture is never whole in
// memory; other data goes through a bitmap. Data that cannot be read gives nothing, with the
// reason as decodeImage words it.
std::optional<std::vector<std::uint8_t>> jpegFromImageData(std::span<const std::uint8_t> data,
                                                           const EncodeOptions& options = {},
                                                           std::string* error = nullptr);
// The same for PNG: the bytes encodeImage(decodeImage(data), PNG) gives.
std::optional<std::vector<std::uint8_t>> pngFromImageData(std::span<const std::uint8_t> data,
                                                          std::string* error = nullptr);

// Image bytes that are not all in memory (a file read through its descriptor), read a piece at a
// time at any offset.
class ImageByteSource {
  public:
    virtual ~ImageByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Up to buffer.size() bytes from the offset, fewer only at the end; nothing, with the reason
    // in error, when reading fails.
    virtual std::optional<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                                              std::string& error) = 0;
};

// Where encoded bytes go as they are made.
class ImageByteSink {
  public:
    virtual ~ImageByteSink() = default;
    // False stops the encoder.
    virtual bool write(std::span<const std::uint8_t> bytes) = 0;
};

// readImageProperties for bytes in a source: PNG and JPEG headers are read where they lie,
// other formats are read whole first.
std::optional<ImageProperties> readImageProperties(ImageByteSource& source,
                                                   std::string* error = nullptr);

// The image in the source written to the sink as JPEG or PNG (the target): the bytes
// jpegFromImageData and pngFromImageData give for the same data, with the same errors. JPEG, PNG,
// TIFF, GIF, WebP and uncompressed BMP sources are read through the source a few rows at a time,
// other data (HEIF, BMP with run lengths) is read whole first; the output goes to the sink as it
// is made. False when nothing usable came of it (the sink may then hold a part).
bool writeImageFromSource(ImageByteSource& source, ImageFormat target, ImageByteSink& sink,
                          const EncodeOptions& options = {}, std::string* error = nullptr);

// Resamples to width x height with a filter fit for photographs and icons alike, keeping the
// bitmap's layout.
std::optional<Bitmap> resampleBitmap(const Bitmap& bitmap, int width, int height,
                                     std::string* error = nullptr);

// The result resampleBitmap gives, within a small difference, at a fraction of the work for large
// reductions: whole blocks of pixels are averaged (as light, alpha-weighted) down to between two
// and four times the wanted size, and the resampling filter does the rest.
std::optional<Bitmap> shrinkThenResample(const Bitmap& bitmap, int width, int height,
                                         std::string* error = nullptr);

// Averages each factorX x factorY block (the last ones may be partial) into one pixel, colours
// as light and weighted by alpha, keeping the layout.
std::optional<Bitmap> shrinkBitmap(const Bitmap& bitmap, int factorX, int factorY,
                                   std::string* error = nullptr);

}  // namespace platform
