/*
 * Identifies an image format from the leading bytes of its data, maps file extensions to formats,
 * names formats and says which can be encoded. detectImageFormat tries each signature in turn and
 * returns the first match. Each test reads only bytes that startsWith has first proven present,
 * and data matching no signature is Unknown.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "platform/image.h"

namespace platform {
namespace {

// True only when the data holds every byte of text at offset; shorter data returns false before
// any byte is read.
bool startsWith(std::span<const std::uint8_t> data, std::size_t offset, std::string_view text) {
    return data.size() >= offset + text.size() &&
           std::equal(text.begin(), text.end(), data.begin() + std::ptrdiff_t(offset),
                      [](char expected, std::uint8_t actual) {
                          // Each char is cast to an unsigned byte first, so a text byte such as
                          // '\x89', negative as a signed char, still equals the data byte 0x89.
                          return static_cast<std::uint8_t>(expected) == actual;
                      });
}

// HEIF files are ISO media files whose "ftyp" box names a still-image brand.
bool isHeif(std::span<const std::uint8_t> data) {
    // The box type sits at offset 4 and the brand at offset 8; any of the nine brands below, avif
    // included, counts as HEIF.
    if (!startsWith(data, 4, "ftyp")) {
        return false;
    }
    static constexpr std::array<std::string_view, 9> brands = {
        "heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1", "avif"};
    return std::any_of(brands.begin(), brands.end(),
                       [&](std::string_view brand) { return startsWith(data, 8, brand); });
}

std::string lowercase(std::string_view text) {
    std::string result(text);
    // tolower takes unsigned char values, so bytes above 0x7F are never passed as negative ints.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

}  // namespace

ImageFormat detectImageFormat(std::span<const std::uint8_t> data) {
    if (startsWith(data, 0, "\x89PNG\r\n\x1a\n")) {
        return ImageFormat::PNG;
    }
    if (startsWith(data, 0, "\xff\xd8\xff")) {
        return ImageFormat::JPEG;
    }
    // The length 4 is given explicitly because a string_view built from a bare literal stops at
    // its first NUL, which would drop the fourth byte from the comparison.
    if (startsWith(data, 0, std::string_view("II*\0", 4)) ||
        startsWith(data, 0, std::string_view("MM\0*", 4)) ||
        startsWith(data, 0, std::string_view("II+\0", 4)) ||
        startsWith(data, 0, std::string_view("MM\0+", 4))) {
        return ImageFormat::TIFF;
    }
    if (startsWith(data, 0, "GIF87a") || startsWith(data, 0, "GIF89a")) {
        return ImageFormat::GIF;
    }
    // Data starting with BM but shorter than 26 bytes falls through to the later checks, none of
    // which it can match, and ends as Unknown.
    if (startsWith(data, 0, "BM") && data.size() >= 26) {
        return ImageFormat::BMP;
    }
    if (startsWith(data, 0, "RIFF") && startsWith(data, 8, "WEBP")) {
        return ImageFormat::WebP;
    }
    if (isHeif(data)) {
        return ImageFormat::HEIC;
    }
    return ImageFormat::Unknown;
}

std::string_view imageFormatName(ImageFormat format) {
    switch (format) {
        case ImageFormat::PNG:
            return "PNG";
        case ImageFormat::JPEG:
            return "JPEG";
        case ImageFormat::TIFF:
            return "TIFF";
        case ImageFormat::GIF:
            return "GIF";
        case ImageFormat::BMP:
            return "BMP";
        case ImageFormat::HEIC:
            return "HEIC";
        case ImageFormat::WebP:
            return "WebP";
        case ImageFormat::Unknown:
            break;
    }
    // Unknown, and any value outside the listed enumerators, ends here.
    return "unknown";
}

ImageFormat imageFormatForExtension(std::string_view extension) {
    struct Entry {
        std::string_view extension;
        ImageFormat format;
    };
    static constexpr std::array<Entry, 11> table = {{{"png", ImageFormat::PNG},
                                                     {"jpg", ImageFormat::JPEG},
                                                     {"jpeg", ImageFormat::JPEG},
                                                     {"jpe", ImageFormat::JPEG},
                                                     {"tif", ImageFormat::TIFF},
                                                     {"tiff", ImageFormat::TIFF},
                                                     {"gif", ImageFormat::GIF},
                                                     {"bmp", ImageFormat::BMP},
                                                     {"heic", ImageFormat::HEIC},
                                                     {"heif", ImageFormat::HEIC},
                                                     {"webp", ImageFormat::WebP}}};
    // One leading dot is dropped and the rest lowercased, so ".JPG" becomes "jpg" and maps to
    // JPEG. "..png" keeps a dot and maps to Unknown, as does an empty extension.
    std::string key = lowercase(extension.starts_with('.') ? extension.substr(1) : extension);
    auto found = std::find_if(table.begin(), table.end(),
                              [&](const Entry& entry) { return entry.extension == key; });
    return found == table.end() ? ImageFormat::Unknown : found->format;
}

// Only these three formats are encodable; the other detectable formats return false here.
bool canEncodeImageFormat(ImageFormat format) {
    return format == ImageFormat::PNG || format == ImageFormat::JPEG || format == ImageFormat::TIFF;
}

}  // namespace platform
