/*
 * Reads TIFF images into 8-bit RGB or RGBA bitmaps and writes bitmaps as LZW-compressed TIFF.
 * openChecked opens the file through a TiffMemoryFile and refuses sizes the platform rejects.
 * readsAsStored then picks a path: 8-bit strips are read scanline by scanline with expandRow, and
 * everything else goes through libtiff's RGBA reader, which unpackRgba spreads into bytes a chunk
 * of rows at a time. decodeTiff builds the whole bitmap from memory, TiffRows hands out rows from
 * a source in order through the same two paths, and encodeTiff describes a bitmap in tags and
 * writes it row by row.
 */
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/sim/media/image_byte_io.h"
#include "platform/sim/media/image_codecs.h"
#include "platform/sim/media/image_rows.h"
#include "platform/sim/media/image_tiff_stream.h"

namespace platform::sim::media {
namespace {

// Rows fetched by one TIFFRGBAImageGet call; the raster holds width times this many 32-bit pixels,
// for example 256,000 bytes for an image 1000 pixels wide.
constexpr std::uint32_t kRowsPerChunk = 64;

struct TiffLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t bitsPerSample = 1;
    std::uint16_t samplesPerPixel = 1;
    // TIFFGetField leaves a field untouched when its tag is missing, so a file without a
    // photometric tag reads as grey and one without a size stays 0 by 0.
    std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    std::uint16_t planarConfig = PLANARCONFIG_CONTIG;
    AlphaInfo alpha = AlphaInfo::None;  // of the samples as stored
};

// Only the first extra sample decides. An RGB file of 4 samples whose extra sample has some other
// kind reads as premultiplied, while a grey file of 2 such samples reads as having no alpha.
AlphaInfo alphaOf(TIFF* tiff, std::uint16_t samplesPerPixel, std::uint16_t photometric) {
    std::uint16_t extraCount = 0;
    std::uint16_t* extraTypes = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    if (extraCount == 0 || extraTypes == nullptr) {
        return AlphaInfo::None;
    }
    switch (extraTypes[0]) {
        case EXTRASAMPLE_UNASSALPHA:
            return AlphaInfo::Last;
        case EXTRASAMPLE_ASSOCALPHA:
            return AlphaInfo::PremultipliedLast;
        default:
            // Writers that leave the kind open mostly mean premultiplied colour.
            return photometric == PHOTOMETRIC_RGB && samplesPerPixel > 3
                       ? AlphaInfo::PremultipliedLast
                       : AlphaInfo::None;
    }
}

TiffLayout layoutOf(TIFF* tiff) {
    TiffLayout layout;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &layout.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &layout.height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout.bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout.samplesPerPixel);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &layout.planarConfig);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout.photometric);
    layout.alpha = alphaOf(tiff, layout.samplesPerPixel, layout.photometric);
    return layout;
}

// Anything but RGB counts as one colour sample, and alpha, when present, follows the colour
// samples.
int colourChannels(const TiffLayout& layout) {
    return layout.photometric == PHOTOMETRIC_RGB ? 3 : 1;
}

// 8-bit RGB or grey in strips, interleaved: read row by row as stored, which keeps straight
// alpha straight. Everything else goes through libtiff's general RGBA reader.
bool readsAsStored(TIFF* tiff, const TiffLayout& layout) {
    bool rgb = layout.photometric == PHOTOMETRIC_RGB && layout.samplesPerPixel >= 3;
    bool grey = layout.photometric == PHOTOMETRIC_MINISBLACK;
    // Separate planes are accepted only with a single sample, where planar and interleaved storage
    // are the same bytes.
    return !TIFFIsTiled(tiff) && layout.bitsPerSample == 8 && (rgb || grey) &&
           layout.samplesPerPixel <= 4 &&
           (layout.planarConfig == PLANARCONFIG_CONTIG || layout.samplesPerPixel == 1);
}

// Writes three colour bytes per pixel, repeating the one sample for grey, then the sample after
// the colours as alpha when there is alpha; further samples are skipped by stepping
// samplesPerPixel. A grey-and-alpha pixel {80, 200} becomes 80, 80, 80, 200.
void expandRow(const TiffLayout& layout, const std::uint8_t* source, std::uint8_t* target) {
    int colours = colourChannels(layout);
    bool alpha = layout.alpha != AlphaInfo::None;
    for (std::uint32_t x = 0; x < layout.width; ++x, source += layout.samplesPerPixel) {
        for (int c = 0; c < 3; ++c) {
            *target++ = source[colours == 3 ? c : 0];
        }
        if (alpha) {
            *target++ = source[colours];
        }
    }
}

std::optional<Bitmap> readStoredRows(TIFF* tiff, const TiffLayout& layout, TiffMemoryFile& file,
                                     std::string& error) {
    Bitmap bitmap;
    bitmap.width = int(layout.width);
    bitmap.height = int(layout.height);
    bitmap.alphaInfo = layout.alpha;
    bitmap.bytesPerRow = std::size_t(layout.width) * std::size_t(bitmap.bytesPerPixel());
    GrowingRows rows(bitmap.bytesPerRow);
    std::vector<std::uint8_t> scanline(std::size_t(TIFFScanlineSize64(tiff)));
    // expandRow reads width times samplesPerPixel bytes from the scanline, so a smaller libtiff
    // scanline is refused.
    if (scanline.size() < std::size_t(layout.width) * layout.samplesPerPixel) {
        error = "the image layout is not supported";
        return std::nullopt;
    }
    for (std::uint32_t y = 0; y < layout.height; ++y) {
        // Rows are read in order from 0, always from sample plane 0, and the memory file's own
        // message is used when it recorded one.
        if (TIFFReadScanline(tiff, scanline.data(), y, 0) < 0) {
            error = file.error.empty() ? "the image data cannot be read" : file.error;
            return std::nullopt;
        }
        expandRow(layout, scanline.data(), rows.nextRow());
    }
    bitmap.pixels = rows.take();
    return bitmap;
}

struct RgbaImageEnd {
    void operator()(TIFFRGBAImage* image) const { TIFFRGBAImageEnd(image); }
};

// TIFFGetR and its siblings take the bytes out of libtiff's packed pixel; alpha is dropped when
// the bitmap has none.
void unpackRgba(const std::uint32_t* raster, std::uint32_t width, bool alpha,
                std::uint8_t* target) {
    for (std::uint32_t x = 0; x < width; ++x) {
        std::uint32_t pixel = raster[x];
        *target++ = static_cast<std::uint8_t>(TIFFGetR(pixel));
        *target++ = static_cast<std::uint8_t>(TIFFGetG(pixel));
        *target++ = static_cast<std::uint8_t>(TIFFGetB(pixel));
        if (alpha) {
            *target++ = static_cast<std::uint8_t>(TIFFGetA(pixel));
        }
    }
}

// libtiff's general reader handles palettes, YCbCr, CMYK, tiles and 16-bit samples; it hands
// out premultiplied colour whenever there is alpha.
std::optional<Bitmap> readThroughRgba(TIFF* tiff, const TiffLayout& layout, TiffMemoryFile& file,
                                      std::string& error) {
    char message[1024] = {};
    TIFFRGBAImage image{};
    if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&image, tiff, 1, message)) {
        error = message;
        return std::nullopt;
    }
    // From here on, every return ends the RGBA image.
    std::unique_ptr<TIFFRGBAImage, RgbaImageEnd> end(&image);
    // Rows come back top first, whatever orientation the file stores.
    image.req_orientation = ORIENTATION_TOPLEFT;
    Bitmap bitmap;
    bitmap.width = int(layout.width);
    bitmap.height = int(layout.height);
    // Alpha follows what TIFFRGBAImageBegin found, not layout.alpha.
    bitmap.alphaInfo = image.alpha != 0 ? AlphaInfo::PremultipliedLast : AlphaInfo::None;
    bitmap.bytesPerRow = std::size_t(layout.width) * std::size_t(bitmap.bytesPerPixel());
    GrowingRows rows(bitmap.bytesPerRow);
    std::vector<std::uint32_t> raster(std::size_t(layout.width) * kRowsPerChunk);
    // Chunks start at rows 0, 64, 128 and so on; a 150-row image reads 64, 64 and then 22 rows.
    for (std::uint32_t top = 0; top < layout.height; top += kRowsPerChunk) {
        std::uint32_t count = std::min(kRowsPerChunk, layout.height - top);
        // row_offset picks the first row TIFFRGBAImageGet returns.
        image.row_offset = int(top);
        image.col_offset = 0;
        if (!TIFFRGBAImageGet(&image, raster.data(), layout.width, count)) {
            error = file.error.empty() ? "the image data cannot be read" : file.error;
            return std::nullopt;
        }
        for (std::uint32_t y = 0; y < count; ++y) {
            unpackRgba(raster.data() + std::size_t(y) * layout.width, layout.width,
                       bitmap.hasAlpha(), rows.nextRow());
        }
    }
    bitmap.pixels = rows.take();
    return bitmap;
}

bool writeRows(TIFF* tiff, const Bitmap& packed) {
    std::vector<std::uint8_t> scanline(packed.bytesPerRow);
    for (int y = 0; y < packed.height; ++y) {
        // The predictor works in place, so it gets a copy.
        std::memcpy(scanline.data(), packed.row(y), packed.bytesPerRow);
        if (TIFFWriteScanline(tiff, scanline.data(), std::uint32_t(y), 0) < 0) {
            return false;
        }
    }
    // TIFFFlush returns 1 once the buffered strips and the directory have been written.
    return TIFFFlush(tiff) == 1;
}

void describe(TIFF* tiff, const Bitmap& packed) {
    int samples = packed.bytesPerPixel();
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(packed.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(packed.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    // Every written file is 8-bit interleaved RGB in strips, so readsAsStored takes it back the
    // direct way.
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // TIFFDefaultStripSize with 0 lets libtiff choose the rows per strip.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    // The extra-sample kind records whether colour is premultiplied, which alphaOf reads back.
    if (packed.hasAlpha()) {
        std::uint16_t kind =
            packed.isPremultiplied() ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
}

// A TIFF open for reading whose first image has a size the platform accepts. The handle reads
// through the memory file, so both stay where they are.
struct OpenTiff {
    TiffMemoryFile file;
    // Members are destroyed in reverse order, so the handle closes before the memory file it reads
    // through goes away.
    TiffHandle tiff;
    TiffLayout layout;
};

std::unique_ptr<OpenTiff> openChecked(Bytes data, ImageByteSource* source, std::string& error) {
    auto open = std::make_unique<OpenTiff>();
    open->file.input = data;
    open->file.source = source;
    // The m in the mode asks libtiff not to map the file into memory.
    open->tiff = openTiff(open->file, "rm");
    if (!open->tiff) {
        error = open->file.error;
        return nullptr;
    }
    open->layout = layoutOf(open->tiff.get());
    // The size is checked from the header before any row storage is made.
    if (!checkImageSize(open->layout.width, open->layout.height, error)) {
        return nullptr;
    }
    return open;
}

// The rows of a TIFF as decodeTiff reads them: as stored where it can, otherwise through
// libtiff's general reader a chunk of rows at a time.
class TiffRows final : public ImageRows {
  public:
    explicit TiffRows(std::unique_ptr<OpenTiff> open) : open_(std::move(open)) {}
    // image_ was begun only when general_ is set, so only then is it ended.
    ~TiffRows() override {
        if (general_) {
            TIFFRGBAImageEnd(&image_);
        }
    }
    TiffRows(const TiffRows&) = delete;
    TiffRows& operator=(const TiffRows&) = delete;

    // Chooses the same path as decodeTiff and sizes the buffers that read relies on.
    bool start(std::string& error) {
        TIFF* tiff = open_->tiff.get();
        const TiffLayout& layout = open_->layout;
        if (readsAsStored(tiff, layout)) {
            alpha_ = layout.alpha;
            scanline_.resize(std::size_t(TIFFScanlineSize64(tiff)));
            if (scanline_.size() < std::size_t(layout.width) * layout.samplesPerPixel) {
                error = "the image layout is not supported";
                return false;
            }
            return true;
        }
        char message[1024] = {};
        if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&image_, tiff, 1, message)) {
            error = message;
            return false;
        }
        general_ = true;
        image_.req_orientation = ORIENTATION_TOPLEFT;
        alpha_ = image_.alpha != 0 ? AlphaInfo::PremultipliedLast : AlphaInfo::None;
        raster_.resize(std::size_t(layout.width) * kRowsPerChunk);
        return true;
    }

    int width() const override { return int(open_->layout.width); }
    int height() const override { return int(open_->layout.height); }
    AlphaInfo alphaInfo() const override { return alpha_; }

    // Returns how many rows it filled, fewer than count at the end of the image; on a failed row
    // it returns 0 with the reason, and rows already filled in this call are not counted.
    int read(std::uint8_t** rows, int count, std::string& error) override {
        int got = 0;
        for (; got < count && next_ < open_->layout.height; ++got, ++next_) {
            if (!(general_ ? readGeneralRow(rows[got]) : readStoredRow(rows[got]))) {
                error =
                    open_->file.error.empty() ? "the image data cannot be read" : open_->file.error;
                return 0;
            }
        }
        return got;
    }

  private:
    bool readStoredRow(std::uint8_t* row) {
        if (TIFFReadScanline(open_->tiff.get(), scanline_.data(), next_, 0) < 0) {
            return false;
        }
        expandRow(open_->layout, scanline_.data(), row);
        return true;
    }

    bool readGeneralRow(std::uint8_t* row) {
        const std::uint32_t width = open_->layout.width;
        // The raster is refilled only when next_ reaches a chunk boundary, so rows must be read in
        // order from 0; next_ 130 comes from row 2 of the chunk that starts at 128.
        if (next_ % kRowsPerChunk == 0) {
            const std::uint32_t chunk = std::min(kRowsPerChunk, open_->layout.height - next_);
            image_.row_offset = int(next_);
            image_.col_offset = 0;
            if (!TIFFRGBAImageGet(&image_, raster_.data(), width, chunk)) {
                return false;
            }
        }
        unpackRgba(raster_.data() + std::size_t(next_ % kRowsPerChunk) * width, width,
                   alpha_ != AlphaInfo::None, row);
        return true;
    }

    std::unique_ptr<OpenTiff> open_;
    AlphaInfo alpha_ = AlphaInfo::None;
    std::uint32_t next_ = 0;
    std::vector<std::uint8_t> scanline_;
    bool general_ = false;
    TIFFRGBAImage image_{};
    std::vector<std::uint32_t> raster_;
};

}  // namespace

std::unique_ptr<ImageRows> tiffRows(ImageByteSource& source, std::string& error) {
    // No bytes in memory, so every read goes through the source.
    std::unique_ptr<OpenTiff> open = openChecked({}, &source, error);
    if (!open) {
        return nullptr;
    }
    auto rows = std::make_unique<TiffRows>(std::move(open));
    if (!rows->start(error)) {
        return nullptr;
    }
    return rows;
}

std::optional<ImageProperties> probeTiff(ImageByteSource& source, std::string& error) {
    std::unique_ptr<OpenTiff> open = openChecked({}, &source, error);
    if (!open) {
        return std::nullopt;
    }
    // Alpha is reported from the stored samples, whether straight or premultiplied.
    return ImageProperties{ImageFormat::TIFF, int(open->layout.width), int(open->layout.height),
                           open->layout.alpha != AlphaInfo::None};
}

std::optional<ImageProperties> probeTiff(Bytes data, std::string& error) {
    // The bytes are wrapped as a source so both probes share one path.
    SpanSource source(data);
    return probeTiff(source, error);
}

std::optional<Bitmap> decodeTiff(Bytes data, std::string& error) {
    std::unique_ptr<OpenTiff> open = openChecked(data, nullptr, error);
    if (!open) {
        return std::nullopt;
    }
    TIFF* tiff = open->tiff.get();
    return readsAsStored(tiff, open->layout)
               ? readStoredRows(tiff, open->layout, open->file, error)
               : readThroughRgba(tiff, open->layout, open->file, error);
}

std::optional<Encoded> encodeTiff(const Bitmap& bitmap, std::string& error) {
    Bitmap storage;
    const Bitmap& packed = packedForWriting(bitmap, true, storage);
    Encoded output;
    TiffMemoryFile file;
    file.output = &output;
    TiffHandle tiff = openTiff(file, "w");
    if (!tiff) {
        error = file.error;
        return std::nullopt;
    }
    describe(tiff.get(), packed);
    if (!writeRows(tiff.get(), packed)) {
        error = file.error.empty() ? "the image cannot be written" : file.error;
        return std::nullopt;
    }
    // Closing the handle before returning lets libtiff finish its writes into output.
    tiff.reset();
    return output;
}

}  // namespace platform::sim::media
