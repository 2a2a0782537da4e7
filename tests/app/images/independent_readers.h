#pragma once

// Reads the files the image commands write with decoders that are not ours: dwebp and webpinfo
// for WebP, djpeg for JPEG, libpng and pngcheck for PNG, icns2png for icon files.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace menuvia::testing {

// Straight RGBA pixels, rows top to bottom.
struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    const std::uint8_t* pixel(int x, int y) const {
        return rgba.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
    }
    // Some pixel is not fully opaque.
    bool hasTransparency() const;
};

std::optional<DecodedImage> decodeWithDwebp(const std::string& path);
std::optional<DecodedImage> decodeWithDjpeg(const std::string& path);
std::optional<DecodedImage> decodeWithLibpng(const std::string& path);
// Decodes a file by the decoder its extension names.
std::optional<DecodedImage> decodeIndependently(const std::string& path);

// webpinfo's report (empty when it found an error in the file).
std::string webpinfoReport(const std::string& path);
bool pngcheckPasses(const std::string& path);

// The four-character entry types icns2png lists, in file order; empty when it cannot read it.
std::vector<std::string> icnsEntryTypes(const std::string& path);

// The bytes cwebp writes for the file with these arguments (e.g. {"-q", "75", "-m", "4"}).
std::vector<std::uint8_t> cwebpOutput(const std::string& source,
                                      const std::vector<std::string>& arguments);

}  // namespace menuvia::testing
