#pragma once

// One reader (and for some formats a writer) per image format. Each returns nothing and fills
// `error` when the bytes are not a usable image; none throws for bad input.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/image.h"

namespace platform::sim::media {

using Bytes = std::span<const std::uint8_t>;
using Encoded = std::vector<std::uint8_t>;

struct ImageReader {
    std::optional<ImageProperties> (*probe)(Bytes data, std::string& error);
    std::optional<Bitmap> (*decode)(Bytes data, std::string& error);
};

// The reader for a detected format; nullptr for ImageFormat::Unknown.
const ImageReader* readerFor(ImageFormat format);

std::optional<ImageProperties> probePng(Bytes data, std::string& error);
std::optional<ImageProperties> probePng(ImageByteSource& source, std::string& error);
std::optional<Bitmap> decodePng(Bytes data, std::string& error);
std::optional<Encoded> encodePng(const Bitmap& bitmap, std::string& error);

std::optional<ImageProperties> probeJpeg(Bytes data, std::string& error);
std::optional<ImageProperties> probeJpeg(ImageByteSource& source, std::string& error);
std::optional<Bitmap> decodeJpeg(Bytes data, std::string& error);
// Decoded at the smallest of the halving scales (1/8, 1/4, 1/2, 1) that leaves at least
// minWidth x minHeight.
std::optional<Bitmap> decodeJpegAtLeast(Bytes data, int minWidth, int minHeight,
                                        std::string& error);
// A decoder that hands out its picture a few rows at a time, 8 bits a component, in the layout
// alphaInfo() names: None (RGB), Last or PremultipliedLast (RGBA), as decodeImage would give it.
class ImageRows {
  public:
    virtual ~ImageRows() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual AlphaInfo alphaInfo() const = 0;
    // Fills up to count rows (width * bytes per pixel each) in order; returns how many, 0 with
    // the reason in error when the data fails.
    virtual int read(std::uint8_t** rows, int count, std::string& error) = 0;
};

// The rows of the data, for the formats whose decoders give rows: JPEG, PNG, TIFF, GIF, WebP and
// BMP stored as it is (palettes, bit fields, 24 and 32 bits, under every header). Nothing with
// the reason when the data cannot be read; nothing with an empty error when the data has no row
// reader (other formats, BMP with run lengths or a layout stb_image refuses).
std::unique_ptr<ImageRows> jpegRows(ImageByteSource& source, std::string& error);
// An interlaced PNG's rows are complete only after its last pass, so its picture is decoded a band
// of rows at a time, the file read again for each band and only the band's rows kept: a band holds
// at most this many bytes, and a picture that fits in one is decoded once.
inline constexpr std::size_t kInterlacedPngBandBytes = std::size_t{32} * 1024 * 1024;
std::unique_ptr<ImageRows> pngRows(ImageByteSource& source, std::string& error,
                                   std::size_t interlacedBandBytes = kInterlacedPngBandBytes);
std::unique_ptr<ImageRows> tiffRows(ImageByteSource& source, std::string& error);
std::unique_ptr<ImageRows> gifRows(ImageByteSource& source, std::string& error);
std::unique_ptr<ImageRows> webpRows(ImageByteSource& source, std::string& error);
std::unique_ptr<ImageRows> bmpRows(ImageByteSource& source, std::string& error);
// libheif decodes only whole pictures: these rows are read whole and decoded first, then handed
// out from libheif's own buffer, with no copy of the picture beside it.
std::unique_ptr<ImageRows> heicRows(ImageByteSource& source, std::string& error);

// Reads a source a strip of rows at a time and hands each strip out in a writer's layout,
// converted as convertBitmap converts the whole picture. The source is read on a thread of its
// own, a few strips ahead, so decoding and the writer's encoding overlap.
class StripsInLayout {
  public:
    StripsInLayout(ImageRows& source, AlphaInfo layout, int stripRows);
    ~StripsInLayout();
    StripsInLayout(const StripsInLayout&) = delete;
    StripsInLayout& operator=(const StripsInLayout&) = delete;

    // Row pointers of the next strip (at most stripRows), valid until the next call; none with
    // the reason in error when the data fails.
    std::span<std::uint8_t* const> next(std::string& error);

  private:
    struct Strip;
    struct Reader;
    std::unique_ptr<Reader> reader_;
};

// The rows encoded a strip at a time into the sink: the bytes encodeJpeg and encodePng give for
// the whole picture.
bool encodeJpegRows(ImageRows& rows, int quality, ImageByteSink& sink, std::string& error);
bool encodePngRows(ImageRows& rows, ImageByteSink& sink, std::string& error);
std::optional<Encoded> encodeJpeg(const Bitmap& bitmap, int quality, std::string& error);

std::optional<ImageProperties> probeTiff(Bytes data, std::string& error);
std::optional<ImageProperties> probeTiff(ImageByteSource& source, std::string& error);
std::optional<Bitmap> decodeTiff(Bytes data, std::string& error);
std::optional<Encoded> encodeTiff(const Bitmap& bitmap, std::string& error);

std::optional<ImageProperties> probeGif(Bytes data, std::string& error);
std::optional<ImageProperties> probeGif(ImageByteSource& source, std::string& error);
std::optional<Bitmap> decodeGif(Bytes data, std::string& error);

std::optional<ImageProperties> probeBmp(Bytes data, std::string& error);
std::optional<ImageProperties> probeBmp(ImageByteSource& source, std::string& error);
std::optional<Bitmap> decodeBmp(Bytes data, std::string& error);

std::optional<ImageProperties> probeHeic(Bytes data, std::string& error);
std::optional<Bitmap> decodeHeic(Bytes data, std::string& error);

std::optional<ImageProperties> probeWebp(Bytes data, std::string& error);
std::optional<Bitmap> decodeWebp(Bytes data, std::string& error);

// False, with the reason in `error`, when a header announces a size the platform refuses.
bool checkImageSize(std::int64_t width, std::int64_t height, std::string& error);

// The bitmap itself when it is already in the layout (default byte order), otherwise a converted
// copy kept in `storage`: writers copy a 12-megapixel picture only when its layout needs it.
const Bitmap& inLayout(const Bitmap& bitmap, AlphaInfo alphaInfo, Bitmap& storage);

// The image as straight RGBA when it has alpha (premultiplied RGBA when asked to keep that) and
// as RGB otherwise: the layouts the writers take. Converted only where needed, as inLayout.
const Bitmap& packedForWriting(const Bitmap& bitmap, bool keepPremultiplied, Bitmap& storage);

}  // namespace platform::sim::media
