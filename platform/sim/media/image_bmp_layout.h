#pragma once

// BMP headers, and the layouts whose rows can be read where they lie: the rows stb_image gives
// for them, read a row at a time instead of the whole picture at once.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/sim/media/image_codecs.h"

namespace platform::sim::media {

inline constexpr std::size_t kBmpFileHeaderSize = 14;
// The file header, the largest information header, colour masks and a palette of 256 colours.
inline constexpr std::size_t kBmpHeadersMaxSize = 2048;

struct BmpHeader {
    std::uint32_t infoSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // negative for rows stored top down
    std::uint32_t planes = 1;
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t compression = 0;
    std::uint32_t pixelOffset = 0;
};

// The header of the data's first bytes, its size checked and checked against the size of the
// whole file.
std::optional<BmpHeader> checkedBmpHeader(Bytes head, std::uint64_t fileSize, std::string& error);

// False, with the reason, when the file is too short for the rows an uncompressed header
// announces: they have a known size, so the decoder is never asked to take memory for every row
// and fill the missing ones with zeros.
bool plausibleBmpData(const BmpHeader& header, std::uint64_t fileSize, std::string& error);

// True when pixels with a palette start inside the information header, or for the oldest header
// before its first entry, where no colour table fits: stb_image would read its colours from
// memory the file never filled.
bool bmpColourTableMissing(const BmpHeader& header);

// How one layout's rows lie in the file and become RGB or straight RGBA rows.
struct BmpRowLayout {
    int width = 0;
    int height = 0;
    bool topDown = false;
    std::uint32_t bitsPerPixel = 0;  // 1, 4, 8 (a palette), 16, 24 or 32
    std::uint64_t pixelOffset = 0;
    std::uint64_t stride = 0;  // bytes of a stored row, padded to four
    bool alpha = false;
    // 32-bit pixels stored as they are: an alpha channel of zeros throughout means opaque.
    bool zeroAlphaMeansOpaque = false;
    // Red, green, blue and alpha bits of a 16- or 32-bit pixel.
    std::array<std::uint32_t, 4> masks{};
    // Red, green and blue of each palette entry; black past the file's last entry.
    std::array<std::array<std::uint8_t, 3>, 256> palette{};
};

// The layout of the headers' rows (head holds the file's first bytes, kBmpHeadersMaxSize or the
// whole file when it is shorter), or nothing for the layouts left to stb_image: run lengths and
// whatever stb_image refuses.
std::optional<BmpRowLayout> bmpRowLayout(Bytes head, const BmpHeader& header);

// One stored row (its stride's first bytes suffice) as the layout's RGB or RGBA pixels.
void unpackBmpRow(const BmpRowLayout& layout, const std::uint8_t* stored, std::uint8_t* pixels,
                  bool opaque);

}  // namespace platform::sim::media
