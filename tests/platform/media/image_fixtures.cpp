/*
 * Builds the test images and reference files the image tests use, and compares bitmaps. Encoders
 * append their output to a Bytes through appendTo, used directly as stb's write callback and
 * inside the giflib and libheif writers. Any failed setup step throws std::runtime_error through
 * require. testPattern gives a gradient with three alpha bands, and gifExpectation builds in
 * memory the picture a gifFromGiflib file should decode to. TIFF goes through a scratch file
 * written by libtiff and read back with readBytes. maxDifference and meanDifference both use
 * compare, which converts both bitmaps to straight RGBA first.
 */
#include "tests/platform/media/image_fixtures.h"

#include <gif_lib.h>
#include <libheif/heif.h>
#include <stb/stb_image_write.h>
#include <tiffio.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace menuvia::testing {
namespace {

using platform::AlphaInfo;
using platform::Bitmap;

// context is the Bytes being grown; size counts the bytes at data and is expected to be
// non-negative.
void appendTo(void* context, void* data, int size) {
    auto* bytes = static_cast<Bytes*>(context);
    auto* begin = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), begin, begin + size);
}

// Three or four interleaved channels, matching the straight RGB or RGBA bitmaps made by
// testPattern.
int components(const Bitmap& bitmap) {
    return bitmap.hasAlpha() ? 4 : 3;
}

// Throwing means a fixture that cannot build its file stops the calling test, rather than handing
// back an empty or partial file.
void require(bool condition, const char* what) {
    if (!condition) {
        throw std::runtime_error(what);
    }
}

// maximum is the largest component difference, total the sum of differences, and count the
// components added, which meanDifference divides by.
struct Comparison {
    int maximum = 0;
    double total = 0;
    std::size_t count = 0;
};

// Converting both to straight RGBA keeps layout and premultiplication from counting as
// differences. Where both pixels have alpha 0 the loop starts at channel 3, so only alpha is
// compared; such a pixel adds 1 to count and any other pixel adds 4.
Comparison compare(const Bitmap& a, const Bitmap& b) {
    // Bitmaps of different sizes throw instead of being compared.
    require(a.width == b.width && a.height == b.height, "bitmaps differ in size");
    Bitmap left = platform::convertBitmap(a, AlphaInfo::Last);
    Bitmap right = platform::convertBitmap(b, AlphaInfo::Last);
    Comparison result;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const std::uint8_t* p = left.row(y) + std::size_t(x) * 4;
            const std::uint8_t* q = right.row(y) + std::size_t(x) * 4;
            bool invisible = p[3] == 0 && q[3] == 0;
            for (int c = invisible ? 3 : 0; c < 4; ++c) {
                int difference = std::abs(int(p[c]) - int(q[c]));
                result.maximum = std::max(result.maximum, difference);
                result.total += difference;
                ++result.count;
            }
        }
    }
    return result;
}

}  // namespace

Bitmap testPattern(int width, int height, bool alpha) {
    Bitmap bitmap = *platform::makeBitmap(width, height, alpha ? AlphaInfo::Last : AlphaInfo::None);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = bitmap.row(y) + std::size_t(x) * bitmap.bytesPerPixel();
            // Red rises left to right and green top to bottom. With width 37, x = 36 gives 36 ×
            // 255 / 36 = 255, and max(1, …) avoids dividing by zero at width or height 1.
            pixel[0] = std::uint8_t(x * 255 / std::max(1, width - 1));
            pixel[1] = std::uint8_t(y * 255 / std::max(1, height - 1));
            // Blue is 128 plus a quarter of x − y, and the cast wraps it into a byte. For example,
            // x = 639 and y = 0 give 287, stored as 31.
            pixel[2] = std::uint8_t(128 + (x - y) / 4);
            if (alpha) {
                // Alpha bands: at width 32, x from 0 to 7 gets 0, 8 to 15 gets 128, and 16 to 31
                // gets 255.
                pixel[3] = x < width / 4 ? 0 : x < width / 2 ? 128 : 255;
            }
        }
    }
    return bitmap;
}

// The row stride is passed, so rows may be padded; components chooses RGB or RGBA.
Bytes pngFromStb(const Bitmap& straight) {
    Bytes bytes;
    require(stbi_write_png_to_func(appendTo, &bytes, straight.width, straight.height,
                                   components(straight), straight.pixels.data(),
                                   int(straight.bytesPerRow)) != 0,
            "stb could not write PNG");
    return bytes;
}

// Always writes three components, and the call takes no stride, so the bitmap must be packed RGB.
Bytes jpegFromStb(const Bitmap& rgb, int quality) {
    Bytes bytes;
    require(stbi_write_jpg_to_func(appendTo, &bytes, rgb.width, rgb.height, 3, rgb.pixels.data(),
                                   quality) != 0,
            "stb could not write JPEG");
    return bytes;
}

// No stride is passed here either, so the rows must be packed.
Bytes bmpFromStb(const Bitmap& straight) {
    Bytes bytes;
    require(stbi_write_bmp_to_func(appendTo, &bytes, straight.width, straight.height,
                                   components(straight), straight.pixels.data()) != 0,
            "stb could not write BMP");
    return bytes;
}

// Lossless only, and a size of 0 means libwebp failed. The output belongs to libwebp until it is
// copied and freed with WebPFree.
Bytes webpFromLibwebp(const Bitmap& straight) {
    std::uint8_t* output = nullptr;
    std::size_t size =
        straight.hasAlpha()
            ? WebPEncodeLosslessRGBA(straight.pixels.data(), straight.width, straight.height,
                                     int(straight.bytesPerRow), &output)
            : WebPEncodeLosslessRGB(straight.pixels.data(), straight.width, straight.height,
                                    int(straight.bytesPerRow), &output);
    require(size > 0, "libwebp could not encode");
    Bytes bytes(output, output + size);
    WebPFree(output);
    return bytes;
}

Bytes heicFromLibheif(const Bitmap& straight) {
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    // Needs an HEVC encoder in libheif; quality 95 and silent logging are set on it after.
    require(heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code ==
                heif_error_Ok,
            "no HEVC encoder");
    heif_encoder_set_lossy_quality(encoder, 95);
    heif_encoder_set_logging_level(encoder, 0);
    heif_image* image = nullptr;
    heif_chroma chroma =
        straight.hasAlpha() ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
    // An interleaved plane of 8 bits per channel is added. Each source row is copied in at
    // libheif's own stride, which may be wider than bytesPerRow.
    heif_image_create(straight.width, straight.height, heif_colorspace_RGB, chroma, &image);
    heif_image_add_plane(image, heif_channel_interleaved, straight.width, straight.height, 8);
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < straight.height; ++y) {
        std::copy(straight.row(y), straight.row(y) + straight.bytesPerRow,
                  plane + std::size_t(y) * std::size_t(stride));
    }
    heif_image_handle* handle = nullptr;
    require(
        heif_context_encode_image(context, image, encoder, nullptr, &handle).code == heif_error_Ok,
        "libheif could not encode");
    Bytes bytes;
    heif_writer writer{};
    writer.writer_api_version = 1;
    // A lambda without captures converts to the function pointer libheif expects; userdata is the
    // Bytes passed to heif_context_write.
    writer.write = [](heif_context*, const void* data, size_t size, void* userdata) {
        appendTo(userdata, const_cast<void*>(data), int(size));
        return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
    };
    heif_context_write(context, &writer, &bytes);
    // Handle, image, encoder and context are each released once, after writing.
    heif_image_handle_release(handle);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return bytes;
}

Bytes gifFromGiflib(const GifFrame& frame) {
    Bytes bytes;
    int error = 0;
    // The callback finds the Bytes through the file's UserData, set from EGifOpen's first
    // argument, and reports every byte as written.
    GifFileType* gif = EGifOpen(
        &bytes,
        [](GifFileType* file, const GifByteType* data, int size) {
            appendTo(file->UserData, const_cast<GifByteType*>(data), size);
            return size;
        },
        &error);
    require(gif != nullptr, "giflib could not start");
    // Sixteen entries following the rule in the header, the same colours gifExpectation writes.
    std::vector<GifColorType> colours(16);
    for (int i = 0; i < 16; ++i) {
        colours[std::size_t(i)] = {GifByteType(16 * i), GifByteType(255 - 16 * i),
                                   GifByteType(8 * i)};
    }
    ColorMapObject* map = GifMakeMapObject(16, colours.data());
    // GIF89 is chosen so the graphics control extension that carries transparency is allowed.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, frame.screenWidth, frame.screenHeight, 8, 0, map);
    // The transparency extension has to come before the image descriptor it applies to.
    if (frame.transparentIndex >= 0) {
        GraphicsControlBlock control{};
        control.TransparentColor = frame.transparentIndex;
        GifByteType extension[4];
        std::size_t length = EGifGCBToExtension(&control, extension);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension);
    }
    EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced,
                     nullptr);
    std::vector<int> rows;
    // giflib takes lines in file order, so an interlaced frame is fed its rows pass by pass. For
    // height 10 the order is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    if (frame.interlaced) {
        for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
            for (int y = start; y < frame.height; y += step) {
                rows.push_back(y);
            }
        }
    } else {
        for (int y = 0; y < frame.height; ++y) {
            rows.push_back(y);
        }
    }
    std::vector<GifPixelType> line(std::size_t(frame.width));
    for (int y : rows) {
        for (int x = 0; x < frame.width; ++x) {
            // The index comes from the frame row y, not from the write order, so interlacing
            // leaves the picture unchanged.
            line[std::size_t(x)] = GifPixelType((x + 2 * y) % 16);
        }
        EGifPutLine(gif, line.data(), frame.width);
    }
    // Closing flushes the rest of the output through the callback before bytes is returned.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return bytes;
}

Bitmap gifExpectation(const GifFrame& frame) {
    // Alpha is needed when an index is transparent or the frame leaves part of the screen
    // uncovered.
    bool alpha = frame.transparentIndex >= 0 || frame.left > 0 || frame.top > 0 ||
                 frame.width < frame.screenWidth || frame.height < frame.screenHeight;
    Bitmap bitmap = *platform::makeBitmap(frame.screenWidth, frame.screenHeight,
                                          alpha ? AlphaInfo::Last : AlphaInfo::None);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            int index = (x + 2 * y) % 16;
            // Pixels with the transparent index are skipped and keep whatever makeBitmap gave
            // them.
            if (index == frame.transparentIndex) {
                continue;
            }
            // Frame pixels land at the frame's offset on the screen.
            std::uint8_t* pixel =
                bitmap.row(frame.top + y) + std::size_t(frame.left + x) * bitmap.bytesPerPixel();
            pixel[0] = std::uint8_t(16 * index);
            pixel[1] = std::uint8_t(255 - 16 * index);
            pixel[2] = std::uint8_t(8 * index);
            if (alpha) {
                pixel[3] = 255;
            }
        }
    }
    return bitmap;
}

Bytes tiffFromLibtiff(const Bitmap& straight, int tileSide, const std::filesystem::path& scratch) {
    // libtiff writes to a path, so the file is built on disk and read back at the end.
    TIFF* tiff = TIFFOpen(scratch.c_str(), "w");
    require(tiff != nullptr, "libtiff could not create the file");
    int samples = components(straight);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(straight.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(straight.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Deflate compression is used. With four samples, the extra one is marked unassociated alpha,
    // that is, straight.
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    if (samples == 4) {
        std::uint16_t kind = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    if (tileSide > 0) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, std::uint32_t(tileSide));
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, std::uint32_t(tileSide));
        // Tiles are always full size, and each is zeroed first so the parts past the right or
        // bottom edge are written as zeros. For width 37 and side 16, tiles start at 0, 16 and 32,
        // and the last holds 5 columns.
        std::vector<std::uint8_t> tile(std::size_t(TIFFTileSize(tiff)));
        for (int top = 0; top < straight.height; top += tileSide) {
            for (int left = 0; left < straight.width; left += tileSide) {
                std::fill(tile.begin(), tile.end(), 0);
                for (int y = 0; y < tileSide && top + y < straight.height; ++y) {
                    int columns = std::min(tileSide, straight.width - left);
                    std::copy_n(straight.row(top + y) + std::size_t(left) * samples,
                                columns * samples,
                                tile.begin() + std::ptrdiff_t(y) * tileSide * samples);
                }
                // Each tile is addressed by its top-left pixel, with depth and sample 0 for a flat
                // image with interleaved samples.
                TIFFWriteTile(tiff, tile.data(), std::uint32_t(left), std::uint32_t(top), 0, 0);
            }
        }
    } else {
        // Strips take one scanline per row, in order from the top, as libtiff requires for a
        // compressed file.
        std::vector<std::uint8_t> row(straight.bytesPerRow);
        for (int y = 0; y < straight.height; ++y) {
            std::copy_n(straight.row(y), straight.bytesPerRow, row.begin());
            TIFFWriteScanline(tiff, row.data(), std::uint32_t(y), 0);
        }
    }
    // Closing writes out the file's directory, so the file on disk is complete only after this.
    TIFFClose(tiff);
    return readBytes(scratch);
}

Bytes readBytes(const std::filesystem::path& path) {
    // Reads the whole file; a file that cannot be opened gives empty Bytes.
    std::ifstream stream(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream stream(path, std::ios::binary);
    stream.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

int maxDifference(const Bitmap& a, const Bitmap& b) {
    return compare(a, b).maximum;
}

double meanDifference(const Bitmap& a, const Bitmap& b) {
    Comparison result = compare(a, b);
    // Zero-size bitmaps compare nothing and give a mean of 0 rather than a division by zero.
    return result.count == 0 ? 0 : result.total / double(result.count);
}

}  // namespace menuvia::testing
