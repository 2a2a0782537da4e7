/*
 * Draws a synthetic RGB picture with the look of a photograph and writes it to disk in several
 * encodings: PNG and JPEG through the platform encoder, six BMP variants assembled byte by byte
 * here, and HEIC through libheif. Each public writer draws the picture once and hands the same
 * bitmap to every encoder it calls, so the files of one call hold identical pixels. For a BMP,
 * bmpLayout picks the pixel format, bmpTables builds the palette or the masks, and bmpHeaders
 * fills both headers from the total header length that writeBmp derives from the tables.
 * storePixel then converts the rows, which are written bottom up. Each writer returns false on its
 * first failure, and its && chain stops before the later files are written.
 */
#include "bench/images/test_photo.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <vector>

#include <libheif/heif.h>

#include <algorithm>

#include "platform/image.h"

namespace menuvia::bench {
namespace {

// Passed as the compression factor to every encodeImage call, the PNG one included.
constexpr double kJpegQuality = 0.9;

// Clamps to 0..255 before rounding, so the cast cannot wrap: 262.4 gives 255, -3.6 gives 0, and
// 127.5 gives 128, since lround rounds halves away from zero.
std::uint8_t clampByte(double value) {
    return static_cast<std::uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, value))));
}

// Each pixel takes three bytes (row + 3 * x) and there is no alpha. One generator state runs
// across all rows, so the grain does not repeat from row to row.
platform::Bitmap photoLikePicture(int scale) {
    const int width = kPhotoWidth * scale;
    const int height = kPhotoHeight * scale;
    auto bitmap = *platform::makeBitmap(width, height, platform::AlphaInfo::None);
    // A fixed seed makes every run, and every scale's first pixels, produce the same noise.
    std::uint32_t noise = 2463534242u;
    for (int y = 0; y < height; ++y) {
        auto* row = bitmap.row(y);
        for (int x = 0; x < width; ++x) {
            // One xorshift32 step (shifts 13, 17, 5); the state stays nonzero, so the sequence
            // never sticks at zero.
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            // noise % 17 lies in 0..16, so the grain lies in -8..8.
            const double grain = static_cast<double>(noise % 17) - 8.0;
            const double dx = x - width * 0.6;
            const double dy = y - height * 0.4;
            // The disc is centred at 60 % of the width and 40 % of the height, with a radius of
            // 900 * scale. The green channel jumps from 80 to 190 at its rim, which gives the
            // picture a hard edge.
            const bool insideDisc = dx * dx + dy * dy < 900.0 * 900.0 * scale * scale;
            // The periods grow with scale, so the pattern keeps its shape at every size. At x = 0
            // the sine is 0, so the wave is 0 down the whole left column.
            const double wave = 30.0 * std::sin(x / (90.0 * scale)) * std::cos(y / (70.0 * scale));
            auto* pixel = row + 3 * x;
            pixel[0] = clampByte(60.0 + 150.0 * x / width + wave + grain);
            pixel[1] = clampByte((insideDisc ? 190.0 : 80.0) + 40.0 * y / height + grain);
            pixel[2] = clampByte(200.0 - 120.0 * y / height - wave + grain);
        }
    }
    return bitmap;
}

bool writeEncoded(const platform::Bitmap& bitmap, platform::ImageFormat format,
                  const std::string& path) {
    const auto bytes = platform::encodeImage(bitmap, format, {.compressionFactor = kJpegQuality});
    if (!bytes) {
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes->data()),
              static_cast<std::streamsize>(bytes->size()));
    return static_cast<bool>(out);
}

// Writes the value least significant byte first. The caller must leave four bytes from offset,
// because operator[] is unchecked.
void putLittleEndian(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + std::size_t(i)] = std::uint8_t(value >> (8 * i));
    }
}

// The stored form of one pixel in each BMP layout the benchmark writes.
struct BmpLayout {
    // One of 8, 16, 24 or 32 as writeTestBmp passes it; writeBmp takes bitsPerPixel / 8 as the
    // bytes per pixel.
    int bitsPerPixel;
    std::uint32_t compression;  // 0: stored as they are, 3: bit fields
    std::size_t masks;          // bytes of colour masks after the information header
    bool oldestHeader;          // the 12-byte header, with three bytes a palette entry
};

// 16 bits always get bit fields with 12 bytes of masks and the 40-byte header, whatever
// oldestHeader says; every other depth is stored uncompressed with no masks.
BmpLayout bmpLayout(int bitsPerPixel, bool oldestHeader) {
    constexpr std::uint32_t kBitFields = 3;
    return bitsPerPixel == 16 ? BmpLayout{16, kBitFields, 12, false}
                              : BmpLayout{bitsPerPixel, 0, 0, oldestHeader};
}

// 8 bits: three of red, three of green, two of blue, the palette's index.
std::uint8_t paletteIndex(const std::uint8_t* rgb) {
    // Example: (255, 128, 64) gives 0xe0 | 0x10 | 0x01 = 0xf1, and bmpTables maps entry 0xf1 back
    // to (224, 128, 64).
    return std::uint8_t((rgb[0] & 0xe0) | (rgb[1] & 0xe0) >> 3 | rgb[2] >> 6);
}

// stored must have room for bitsPerPixel / 8 bytes. For 32 bits the fourth byte is never written
// and stays zero from the buffer writeBmp zero-fills.
void storePixel(const std::uint8_t* rgb, int bitsPerPixel, std::uint8_t* stored) {
    switch (bitsPerPixel) {
        case 8:
            stored[0] = paletteIndex(rgb);
            break;
        case 16: {  // five bits of red, six of green, five of blue
            // Example: (255, 128, 64) gives 31 << 11 | 32 << 5 | 8 = 0xfc08, stored as 0x08 then
            // 0xfc.
            const auto value =
                std::uint16_t((rgb[0] >> 3) << 11 | (rgb[1] >> 2) << 5 | rgb[2] >> 3);
            stored[0] = std::uint8_t(value);
            stored[1] = std::uint8_t(value >> 8);
            break;
        }
        default:  // blue, green, red, and for 32 bits a fourth byte left zero
            stored[0] = rgb[2];
            stored[1] = rgb[1];
            stored[2] = rgb[0];
            break;
    }
}

// The colour table of 8-bit rows, or the masks of 16-bit ones, after the information header.
std::vector<std::uint8_t> bmpTables(const BmpLayout& layout) {
    std::vector<std::uint8_t> tables;
    if (layout.bitsPerPixel == 8) {
        // 256 entries, each blue, green and red, plus a zero reserved byte unless the 12-byte
        // header is used. That comes to 1024 bytes, or 768 with the oldest header.
        for (int index = 0; index < 256; ++index) {
            const auto red = std::uint8_t(index & 0xe0);
            const auto green = std::uint8_t((index & 0x1c) << 3);
            const auto blue = std::uint8_t((index & 0x03) << 6);
            tables.insert(tables.end(), {blue, green, red});
            if (!layout.oldestHeader) {
                tables.push_back(0);
            }
        }
    } else if (layout.masks > 0) {
        // The red, green and blue masks match storePixel's 5-6-5 packing bit for bit.
        tables.resize(layout.masks);
        putLittleEndian(tables, 0, 0xf800);
        putLittleEndian(tables, 4, 0x07e0);
        putLittleEndian(tables, 8, 0x001f);
    }
    return tables;
}

// The file header and the information header: 40 bytes, or the oldest one of 12 bytes, whose
// width and height take two bytes each.
std::vector<std::uint8_t> bmpHeaders(const BmpLayout& layout, const platform::Bitmap& rgb,
                                     std::size_t headers, std::size_t stride) {
    const std::size_t infoSize = layout.oldestHeader ? 12 : 40;
    std::vector<std::uint8_t> header(14 + infoSize, 0);
    header[0] = 'B';
    header[1] = 'M';
    // The file size field. For 24 bits at 4000 × 3000: stride 12000, headers 54, so 54 + 12000 ×
    // 3000 = 36 000 054.
    putLittleEndian(header, 2, std::uint32_t(headers + stride * std::size_t(rgb.height)));
    // The offset of the pixel data, counted past the palette or masks as well.
    putLittleEndian(header, 10, std::uint32_t(headers));
    putLittleEndian(header, 14, std::uint32_t(infoSize));
    const auto bits = std::uint8_t(layout.bitsPerPixel);
    // The 12-byte header keeps only the low 16 bits of the width and height.
    if (layout.oldestHeader) {
        header[18] = std::uint8_t(rgb.width);
        header[19] = std::uint8_t(rgb.width >> 8);
        header[20] = std::uint8_t(rgb.height);
        header[21] = std::uint8_t(rgb.height >> 8);
        header[22] = 1;  // planes
        header[24] = bits;
    } else {
        putLittleEndian(header, 18, std::uint32_t(rgb.width));
        putLittleEndian(header, 22, std::uint32_t(rgb.height));
        header[26] = 1;  // planes
        header[28] = bits;
        // The image size, resolution and colour counts stay zero from the zero-filled vector.
        putLittleEndian(header, 30, layout.compression);
    }
    return header;
}

// A BMP as most programs write it: a 40-byte information header (or the oldest, 12-byte one),
// rows bottom up, each padded to four bytes; 24 bits (blue, green, red), 32 bits (the same and a
// byte of zero), 16 bits (bit fields, 5-6-5) or 8 bits (a palette of 256 colours).
bool writeBmp(const platform::Bitmap& rgb, const std::string& path, int bitsPerPixel,
              bool oldestHeader = false) {
    const BmpLayout layout = bmpLayout(bitsPerPixel, oldestHeader);
    const std::vector<std::uint8_t> tables = bmpTables(layout);
    // Example: an 8-bit file with the 40-byte header gives 14 + 40 + 1024 = 1078; with the oldest
    // header, 14 + 12 + 768 = 794.
    const std::size_t headers = 14 + (oldestHeader ? 12 : 40) + tables.size();
    const std::size_t pixelBytes = std::size_t(bitsPerPixel) / 8;
    // Rounds each row up to a multiple of four bytes: a width of 4001 at 24 bits is 12003 bytes,
    // padded to 12004.
    const std::size_t stride = (std::size_t(rgb.width) * pixelBytes + 3) / 4 * 4;
    std::vector<std::uint8_t> header = bmpHeaders(layout, rgb, headers, stride);
    header.insert(header.end(), tables.begin(), tables.end());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    // Allocated and zeroed once, so the padding bytes and the 32-bit fourth byte stay zero in
    // every row.
    std::vector<std::uint8_t> row(stride, 0);
    // Starts at the last row because a positive height in the header means the rows are stored
    // bottom up.
    for (int y = rgb.height - 1; y >= 0; --y) {
        const std::uint8_t* pixel = rgb.row(y);
        for (std::size_t x = 0; x < std::size_t(rgb.width); ++x, pixel += 3) {
            storePixel(pixel, bitsPerPixel, row.data() + x * pixelBytes);
        }
        out.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
    }
    return static_cast<bool>(out);
}

// The picture as HEIC through libheif's HEVC encoder (its fastest preset: the benchmark reads the
// file, it does not judge the encoder).
bool writeHeic(const platform::Bitmap& rgb, const std::string& path) {
    // The && chain stops at the first failing call and leaves the later handles null. The cleanup
    // below releases only the handles that are not null, and always frees the context.
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    heif_image_handle* handle = nullptr;
    bool written =
        heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code ==
            heif_error_Ok &&
        heif_image_create(rgb.width, rgb.height, heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                          &image)
                .code == heif_error_Ok &&
        heif_image_add_plane(image, heif_channel_interleaved, rgb.width, rgb.height, 8).code ==
            heif_error_Ok;
    if (written) {
        // The results of these two calls are not checked; only the creation, encoding and writing
        // steps decide the result.
        heif_encoder_set_lossy_quality(encoder, 90);
        heif_encoder_set_parameter(encoder, "preset", "ultrafast");
        int stride = 0;
        // libheif's plane may have a stride wider than the picture's rows, so the rows are copied
        // one at a time at y * stride.
        std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < rgb.height; ++y) {
            std::copy_n(rgb.row(y), rgb.bytesPerRow, plane + std::size_t(y) * std::size_t(stride));
        }
        written = heif_context_encode_image(context, image, encoder, nullptr, &handle).code ==
                      heif_error_Ok &&
                  heif_context_write_to_file(context, path.c_str()).code == heif_error_Ok;
    }
    if (handle != nullptr) {
        heif_image_handle_release(handle);
    }
    if (image != nullptr) {
        heif_image_release(image);
    }
    if (encoder != nullptr) {
        heif_encoder_release(encoder);
    }
    heif_context_free(context);
    return written;
}

}  // namespace

// Returns false if any libheif step fails.
bool writeTestHeic(const std::string& folder, const std::string& name, int scale) {
    return writeHeic(photoLikePicture(scale), folder + "/" + name + ".heic");
}

// Draws the picture once for all six files; the first failure stops the chain, and the later files
// are not written.
bool writeTestBmp(const std::string& folder, const std::string& name, int scale) {
    const auto picture = photoLikePicture(scale);
    return writeBmp(picture, folder + "/" + name + ".bmp", 24) &&
           writeBmp(picture, folder + "/" + name + "-8.bmp", 8) &&
           writeBmp(picture, folder + "/" + name + "-16.bmp", 16) &&
           writeBmp(picture, folder + "/" + name + "-32.bmp", 32) &&
           writeBmp(picture, folder + "/" + name + "-os2.bmp", 24, true) &&
           writeBmp(picture, folder + "/" + name + "-os2-8.bmp", 8, true);
}

// Draws the picture once; if PNG fails, no JPEG is written.
bool writeTestPhotos(const std::string& folder, const std::string& name, int scale) {
    const auto picture = photoLikePicture(scale);
    return writeEncoded(picture, platform::ImageFormat::PNG, folder + "/" + name + ".png") &&
           writeEncoded(picture, platform::ImageFormat::JPEG, folder + "/" + name + ".jpg");
}

}  // namespace menuvia::bench
