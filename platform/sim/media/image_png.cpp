#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/sim/media/image_byte_io.h"
#include "platform/sim/media/image_codecs.h"
#include "platform/sim/media/image_png_reader.h"

// libpng reports errors by longjmp. Every function below that calls into libpng sets its jump
// point itself and keeps no object with a destructor in its own frame, so a jump never skips a
// destructor; the objects it fills live in the caller and are reached through pointers.

namespace platform::sim::media {
namespace {

constexpr std::size_t kSignatureSize = 8;
// Deflate cannot expand data by more than about 1032 to 1; more pixels than that from the
// compressed bytes at hand means the file is cut short or lies about its size.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

constexpr int kCompressionLevel = 3;
constexpr int kWriteStripRows = 16;

std::uint32_t bigEndian32(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
           std::uint32_t(bytes[2]) << 8 | std::uint32_t(bytes[3]);
}

struct ChunkSummary {
    bool hasHeader = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    int colourType = 0;
    bool hasTransparency = false;
    std::uint64_t compressedBytes = 0;  // image data present in the buffer
};

// Walks the chunk list without decompressing anything, reading only each chunk's header (and
// the image header's fields) where it lies.
ChunkSummary summarizeChunks(ImageByteSource& source) {
    constexpr std::size_t kHeaderAndFields = 8 + 13;
    ChunkSummary summary;
    const std::uint64_t size = source.size();
    std::uint64_t offset = kSignatureSize;
    std::array<std::uint8_t, kHeaderAndFields> header{};
    std::string ignored;
    while (offset + 8 <= size) {
        const std::optional<std::size_t> got = source.readAt(offset, header, ignored);
        if (!got || *got < 8) {
            break;  // the reader meets the same failure and names it
        }
        std::uint32_t length = bigEndian32(header.data());
        const std::uint8_t* type = header.data() + 4;
        std::uint64_t available = size - offset - 8;
        if (std::memcmp(type, "IHDR", 4) == 0 && available >= 13 && *got == kHeaderAndFields) {
            summary.hasHeader = true;
            summary.width = bigEndian32(type + 4);
            summary.height = bigEndian32(type + 8);
            summary.bitDepth = type[12];
            summary.colourType = type[13];
        } else if (std::memcmp(type, "tRNS", 4) == 0) {
            summary.hasTransparency = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            summary.compressedBytes += std::min<std::uint64_t>(length, available);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        offset += std::min<std::uint64_t>(std::uint64_t(length) + 12, size - offset);
    }
    return summary;
}

ChunkSummary summarizeChunks(Bytes data) {
    SpanSource source(data);
    return summarizeChunks(source);
}

bool plausibleAmountOfData(const ChunkSummary& summary, std::string& error) {
    int channels = (summary.colourType & PNG_COLOR_MASK_COLOR ? 3 : 1) +
                   (summary.colourType & PNG_COLOR_MASK_ALPHA ? 1 : 0);
    if (summary.colourType == PNG_COLOR_TYPE_PALETTE) {
        channels = 1;
    }
    std::uint64_t rowBytes = (std::uint64_t(summary.width) * channels * summary.bitDepth + 7) / 8;
    std::uint64_t rawBytes = std::uint64_t(summary.height) * (rowBytes + 1);
    if (rawBytes > summary.compressedBytes * kMaxDeflateRatio + 1024) {
        error = "the image data is truncated or missing";
        return false;
    }
    return true;
}

std::optional<ImageProperties> probeSummary(const ChunkSummary& summary, std::string& error);

struct WriteState {
    Encoded* output = nullptr;
    char message[256] = {};
    BufferedSink* sink = nullptr;  // where the output goes instead of `output`
};

void failWrite(png_structp png, png_const_charp message) {
    auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
    std::strncpy(state->message, message, sizeof state->message - 1);
    png_longjmp(png, 1);
}

void appendToMemory(png_structp png, png_bytep bytes, png_size_t length) {
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    state->output->insert(state->output->end(), bytes, bytes + length);
}

void appendToSink(png_structp png, png_bytep bytes, png_size_t length) {
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    if (!state->sink->append(bytes, length)) {
        png_error(png, "the image could not be written");
    }
}

void flushNothing(png_structp) {}

// zlib's default level 6 takes up to four times as long as level 3 for files at most about 15
// percent smaller, photographs and drawn art alike. A single fixed filter would save a little
// more time but costs more size than that, so each row still gets the filter that suits it.
void chooseCompression(png_structp png) {
    png_set_compression_level(png, kCompressionLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
}

bool writePixels(png_structp png, png_infop info, const Bitmap* bitmap, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    chooseCompression(png);
    png_set_IHDR(png, info, png_uint_32(bitmap->width), png_uint_32(bitmap->height), 8,
                 bitmap->hasAlpha() ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

// The steps of writePixels for rows that come a strip at a time. png_write_image writes a
// non-interlaced picture row by row with png_write_row, so the file is the same.
bool beginRows(png_structp png, png_infop info, int width, int height, bool alpha) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    chooseCompression(png);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    return true;
}

bool writeSomeRows(png_structp png, std::uint8_t* const* rows, std::size_t count) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    for (std::size_t y = 0; y < count; ++y) {
        png_write_row(png, rows[y]);
    }
    return true;
}

bool endRows(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_write_end(png, info);
    return true;
}

// libpng takes writable row pointers both ways; when writing it copies each row before filtering
// it, so a bitmap the caller handed in as const is never changed.
std::vector<png_bytep> rowPointers(const Bitmap& bitmap) {
    std::vector<png_bytep> rows(std::size_t(bitmap.height));
    for (int y = 0; y < bitmap.height; ++y) {
        rows[std::size_t(y)] = const_cast<png_bytep>(bitmap.row(y));
    }
    return rows;
}

// The rows of a non-interlaced PNG as libpng reads them, a strip at a time.
class PngRows final : public ImageRows {
  public:
    PngRows(std::unique_ptr<PngReader> reader, const PngRowLayout& layout)
        : reader_(std::move(reader)), layout_(layout) {}

    int width() const override { return layout_.width; }
    int height() const override { return layout_.height; }
    AlphaInfo alphaInfo() const override {
        return layout_.alpha ? AlphaInfo::Last : AlphaInfo::None;
    }

    int read(std::uint8_t** rows, int count, std::string& error) override {
        count = std::min(count, layout_.height - done_);
        if (count <= 0) {
            return 0;
        }
        if (!readPngRows(reader_.get(), rows, png_uint_32(count))) {
            error = reader_->state.message;
            return 0;
        }
        done_ += count;
        if (done_ == layout_.height && !finishPngReading(reader_.get())) {
            error = reader_->state.message;
            return 0;
        }
        return count;
    }

  private:
    std::unique_ptr<PngReader> reader_;
    PngRowLayout layout_;
    int done_ = 0;
};

}  // namespace

std::unique_ptr<ImageRows> pngRows(ImageByteSource& source, std::string& error,
                                   std::size_t interlacedBandBytes) {
    const ChunkSummary summary = summarizeChunks(source);
    std::optional<ImageProperties> properties = probeSummary(summary, error);
    if (!properties || !plausibleAmountOfData(summary, error)) {
        return nullptr;
    }
    auto reader = std::make_unique<PngReader>(source);
    const std::optional<PngRowLayout> layout = openPngRows(reader.get(), error);
    if (!layout) {
        return nullptr;
    }
    if (layout->interlaced) {
        return interlacedPngRows(source, *layout, interlacedBandBytes);
    }
    return std::make_unique<PngRows>(std::move(reader), *layout);
}

bool encodePngRows(ImageRows& rows, ImageByteSink& sink, std::string& error) {
    // The layouts encodePng writes: RGB without alpha, straight RGBA with it.
    const bool alpha = rows.alphaInfo() != AlphaInfo::None;
    StripsInLayout strips(rows, alpha ? AlphaInfo::Last : AlphaInfo::None, kWriteStripRows);
    BufferedSink buffered(sink);
    WriteState state{nullptr, {}, &buffered};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, failWrite, nullptr);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    bool written = false;
    std::string readError;
    if (info != nullptr) {
        png_set_write_fn(png, &state, appendToSink, flushNothing);
        written = beginRows(png, info, rows.width(), rows.height(), alpha);
        for (int done = 0; written && done < rows.height();) {
            const std::span<std::uint8_t* const> strip = strips.next(readError);
            written = !strip.empty() && writeSomeRows(png, strip.data(), strip.size());
            done += int(strip.size());
        }
        written = written && endRows(png, info);
    }
    png_destroy_write_struct(&png, info == nullptr ? nullptr : &info);
    written = written && buffered.flush();
    if (!written) {
        error = !readError.empty()         ? readError
                : info == nullptr          ? "out of memory"
                : state.message[0] != '\0' ? state.message
                                           : "the image could not be written";
        return false;
    }
    return true;
}

std::optional<ImageProperties> probePng(Bytes data, std::string& error) {
    return probeSummary(summarizeChunks(data), error);
}

std::optional<ImageProperties> probePng(ImageByteSource& source, std::string& error) {
    return probeSummary(summarizeChunks(source), error);
}

namespace {

std::optional<ImageProperties> probeSummary(const ChunkSummary& summary, std::string& error) {
    if (!summary.hasHeader) {
        error = "the image header is missing";
        return std::nullopt;
    }
    if (!checkImageSize(summary.width, summary.height, error)) {
        return std::nullopt;
    }
    bool alpha = (summary.colourType & PNG_COLOR_MASK_ALPHA) != 0 || summary.hasTransparency;
    return ImageProperties{ImageFormat::PNG, int(summary.width), int(summary.height), alpha};
}

}  // namespace

std::optional<Bitmap> decodePng(Bytes data, std::string& error) {
    std::optional<ImageProperties> properties = probePng(data, error);
    if (!properties || !plausibleAmountOfData(summarizeChunks(data), error)) {
        return std::nullopt;
    }
    PngReader reader(data);
    if (reader.info == nullptr) {
        error = "out of memory";
        return std::nullopt;
    }
    if (!readPngHeader(&reader)) {
        error = reader.state.message;
        return std::nullopt;
    }
    int width = int(png_get_image_width(reader.png, reader.info));
    int height = int(png_get_image_height(reader.png, reader.info));
    bool alpha = png_get_channels(reader.png, reader.info) == 4;
    std::optional<Bitmap> bitmap =
        makeBitmap(width, height, alpha ? AlphaInfo::Last : AlphaInfo::None);
    if (!bitmap || png_get_rowbytes(reader.png, reader.info) != bitmap->bytesPerRow) {
        error = "the image layout is not supported";
        return std::nullopt;
    }
    std::vector<png_bytep> rows = rowPointers(*bitmap);
    if (!readPngImage(&reader, rows.data())) {
        error = reader.state.message;
        return std::nullopt;
    }
    return bitmap;
}

std::optional<Encoded> encodePng(const Bitmap& bitmap, std::string& error) {
    Bitmap storage;
    const Bitmap& packed = packedForWriting(bitmap, false, storage);
    Encoded output;
    WriteState state{&output, {}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, failWrite, nullptr);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    bool written = false;
    if (info != nullptr) {
        png_set_write_fn(png, &state, appendToMemory, flushNothing);
        std::vector<png_bytep> rows = rowPointers(packed);
        written = writePixels(png, info, &packed, rows.data());
    }
    png_destroy_write_struct(&png, info == nullptr ? nullptr : &info);
    if (!written) {
        error = info == nullptr ? "out of memory" : state.message;
        return std::nullopt;
    }
    return output;
}

}  // namespace platform::sim::media
