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

constexpr double kJpegQuality = 0.9;

std::uint8_t clampByte(double value) {
    return static_cast<std::uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, value))));
}

platform::Bitmap photoLikePicture(int scale) {
    const int width = kPhotoWidth * scale;
    const int height = kPhotoHeight * scale;
    auto bitmap = *platform::makeBitmap(width, height, platform::AlphaInfo::None);
    std::uint32_t noise = 2463534242u;
    for (int y = 0; y < height; ++y) {
        auto* row = bitmap.row(y);
        for (int x = 0; x < width; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const double grain = static_cast<double>(noise % 17) - 8.0;
            const double dx = x - width * 0.6;
            const double dy = y - height * 0.4;
            const bool insideDisc = dx * dx + dy * dy < 900.0 * 900.0 * scale * scale;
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

void putLittleEndian(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + std::size_t(i)] = std::uint8_t(value >> (8 * i));
    }
}

// A 24-bit BMP as most programs write it: a 40-byte information header, rows bottom up, blue,
// green and red, each row padded to four bytes.
bool writeBmp(const platform::Bitmap& rgb, const std::string& path) {
    constexpr std::size_t kHeaders = 14 + 40;
    const std::size_t stride = (std::size_t(rgb.width) * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> header(kHeaders, 0);
    header[0] = 'B';
    header[1] = 'M';
    putLittleEndian(header, 2, std::uint32_t(kHeaders + stride * std::size_t(rgb.height)));
    putLittleEndian(header, 10, kHeaders);
    putLittleEndian(header, 14, 40);
    putLittleEndian(header, 18, std::uint32_t(rgb.width));
    putLittleEndian(header, 22, std::uint32_t(rgb.height));
    header[26] = 1;   // planes
    header[28] = 24;  // bits per pixel
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    std::vector<std::uint8_t> row(stride, 0);
    for (int y = rgb.height - 1; y >= 0; --y) {
        const std::uint8_t* pixel = rgb.row(y);
        for (std::size_t x = 0; x < std::size_t(rgb.width); ++x, pixel += 3) {
            row[3 * x] = pixel[2];
            row[3 * x + 1] = pixel[1];
            row[3 * x + 2] = pixel[0];
        }
        out.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
    }
    return static_cast<bool>(out);
}

// The picture as HEIC through libheif's HEVC encoder (its fastest preset: the benchmark reads the
// file, it does not judge the encoder).
bool writeHeic(const platform::Bitmap& rgb, const std::string& path) {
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
        heif_encoder_set_lossy_quality(encoder, 90);
        heif_encoder_set_parameter(encoder, "preset", "ultrafast");
        int stride = 0;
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

bool writeTestHeic(const std::string& folder, const std::string& name, int scale) {
    return writeHeic(photoLikePicture(scale), folder + "/" + name + ".heic");
}

bool writeTestBmp(const std::string& folder, const std::string& name, int scale) {
    return writeBmp(photoLikePicture(scale), folder + "/" + name + ".bmp");
}

bool writeTestPhotos(const std::string& folder, const std::string& name, int scale) {
    const auto picture = photoLikePicture(scale);
    return writeEncoded(picture, platform::ImageFormat::PNG, folder + "/" + name + ".png") &&
           writeEncoded(picture, platform::ImageFormat::JPEG, folder + "/" + name + ".jpg");
}

}  // namespace menuvia::bench
