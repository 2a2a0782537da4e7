#include "platform/sim/media/image_bmp_layout.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <limits>

namespace platform::sim::media {
namespace {

constexpr std::uint32_t kCoreHeaderSize = 12;
// Compression kinds whose pixel rows are stored as they are.
constexpr std::uint32_t kUncompressed = 0;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;

enum Channel { kRed, kGreen, kBlue, kAlpha };

std::uint32_t littleEndian(Bytes data, std::size_t offset, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | data[offset + std::size_t(i)];
    }
    return value;
}

std::optional<BmpHeader> readHeader(Bytes data, std::string& error) {
    if (data.size() < kBmpFileHeaderSize + 4) {
        error = "the image header is truncated";
        return std::nullopt;
    }
    std::uint32_t infoSize = littleEndian(data, kBmpFileHeaderSize, 4);
    std::size_t needed = kBmpFileHeaderSize + (infoSize == kCoreHeaderSize ? 12 : 20);
    if (data.size() < needed) {
        error = "the image header is truncated";
        return std::nullopt;
    }
    BmpHeader header;
    header.infoSize = infoSize;
    header.pixelOffset = littleEndian(data, 10, 4);
    if (infoSize == kCoreHeaderSize) {
        header.width = littleEndian(data, 18, 2);
        header.height = littleEndian(data, 20, 2);
        header.planes = littleEndian(data, 22, 2);
        header.bitsPerPixel = littleEndian(data, 24, 2);
    } else {
        header.width = std::int32_t(littleEndian(data, 18, 4));
        header.height = std::int32_t(littleEndian(data, 22, 4));
        header.planes = littleEndian(data, 26, 2);
        header.bitsPerPixel = littleEndian(data, 28, 2);
        header.compression = littleEndian(data, 30, 4);
    }
    return header;
}

std::int64_t rowCount(const BmpHeader& header) {
    return header.height < 0 ? -header.height : header.height;
}

std::uint64_t strideOf(const BmpHeader& header) {
    return (std::uint64_t(header.width) * header.bitsPerPixel + 31) / 32 * 4;
}

// The masks stb_image takes when the file names none: 5-5-5 for 16 bits (alpha as the file
// says), 8-8-8-8 for 32 bits, none otherwise.
void defaultMasks(std::uint32_t bitsPerPixel, std::array<std::uint32_t, 4>& masks) {
    if (bitsPerPixel == 16) {
        masks[kRed] = 31U << 10;
        masks[kGreen] = 31U << 5;
        masks[kBlue] = 31U;
    } else if (bitsPerPixel == 32) {
        masks = {0xffU << 16, 0xffU << 8, 0xffU, 0xffU << 24};
    } else {
        masks = {};
    }
}

bool hasMaskedPixels(std::uint32_t bitsPerPixel) {
    return bitsPerPixel == 16 || bitsPerPixel == 32;
}

// The colour masks as stb_image reads them, and where the headers end; nothing where it refuses
// them. Version 1 and 2 headers keep three masks after the header when the pixels are bit fields;
// version 4 and 5 headers hold four within.
std::optional<std::uint64_t> readMasks(Bytes head, const BmpHeader& header,
                                       std::array<std::uint32_t, 4>& masks) {
    const std::uint64_t infoEnd = kBmpFileHeaderSize + header.infoSize;
    const bool bitFields = header.compression == kBitFields;
    if (header.infoSize == 40 || header.infoSize == 56) {
        if (!hasMaskedPixels(header.bitsPerPixel)) {
            return infoEnd;
        }
        if (!bitFields) {
            defaultMasks(header.bitsPerPixel, masks);
            return infoEnd;
        }
        if (head.size() < infoEnd + 12) {
            return std::nullopt;
        }
        for (int channel : {kRed, kGreen, kBlue}) {
            masks[std::size_t(channel)] = littleEndian(head, infoEnd + 4 * std::size_t(channel), 4);
        }
        const bool allAlike = masks[kRed] == masks[kGreen] && masks[kGreen] == masks[kBlue];
        return allAlike ? std::nullopt : std::optional(infoEnd + 12);
    }
    constexpr std::size_t kMasksAt = kBmpFileHeaderSize + 40;
    if (head.size() < kMasksAt + 16) {
        return std::nullopt;
    }
    for (int channel : {kRed, kGreen, kBlue, kAlpha}) {
        masks[std::size_t(channel)] = littleEndian(head, kMasksAt + 4 * std::size_t(channel), 4);
    }
    if (!bitFields) {
        defaultMasks(header.bitsPerPixel, masks);
    }
    return infoEnd;
}

int highBit(std::uint32_t value) {
    return value == 0 ? -1 : 31 - std::countl_zero(value);
}

// What stb_image decodes through its general bit-field road needs a red, green and blue mask
// of at most eight bits each.
bool usableMasks(const std::array<std::uint32_t, 4>& masks) {
    return masks[kRed] != 0 && masks[kGreen] != 0 && masks[kBlue] != 0 &&
           std::all_of(masks.begin(), masks.end(),
                       [](std::uint32_t mask) { return std::popcount(mask) <= 8; });
}

// The palette right after the information header: as many entries as fit before the pixels,
// from one to 256 as stb_image takes them. Indices past the last entry are black.
bool readPalette(Bytes head, const BmpHeader& header, BmpRowLayout& layout) {
    const std::uint64_t infoEnd = kBmpFileHeaderSize + header.infoSize;
    if (header.pixelOffset < infoEnd) {
        return false;
    }
    const std::uint64_t entries = (header.pixelOffset - infoEnd) / 4;
    if (entries == 0 || entries > layout.palette.size() || infoEnd + 4 * entries > head.size()) {
        return false;
    }
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t at = infoEnd + 4 * i;
        layout.palette[i] = {head[at + 2], head[at + 1], head[at]};
    }
    return true;
}

// The oldest header's palette, three bytes an entry. stb_image counts four entries fewer than
// lie before the pixels (and none at all for two colours), taking the rest from memory the file
// never filled; every entry the file holds is read here, up to 256, so the colours stb_image
// does read are the same. Where stb_image's count is none or more than 256 it refuses the file,
// which is left to it.
bool readCorePalette(Bytes head, const BmpHeader& header, BmpRowLayout& layout) {
    constexpr std::int64_t kStbPaletteStart = kBmpFileHeaderSize + 24;
    const std::int64_t stbEntries = (std::int64_t(header.pixelOffset) - kStbPaletteStart) / 3;
    if (stbEntries == 0 || stbEntries > std::int64_t(layout.palette.size())) {
        return false;
    }
    const std::uint64_t infoEnd = kBmpFileHeaderSize + kCoreHeaderSize;
    if (header.pixelOffset < infoEnd) {
        return false;
    }
    const std::uint64_t entries =
        std::min<std::uint64_t>((header.pixelOffset - infoEnd) / 3, layout.palette.size());
    if (entries == 0 || infoEnd + 3 * entries > head.size()) {
        return false;
    }
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t at = infoEnd + 3 * i;
        layout.palette[i] = {head[at + 2], head[at + 1], head[at]};
    }
    return true;
}

// The value of a pixel's masked bits widened to eight, bit patterns repeated as stb_image
// repeats them.
std::uint8_t maskedValue(std::uint32_t pixel, std::uint32_t mask) {
    constexpr std::array<unsigned, 9> kMultiplier = {0,    0xff, 0x55, 0x49, 0x11,
                                                     0x21, 0x41, 0x81, 0x01};
    constexpr std::array<unsigned, 9> kShift = {0, 0, 0, 1, 0, 2, 4, 6, 0};
    const int shift = highBit(mask) - 7;
    const auto bits = std::size_t(std::popcount(mask));
    std::uint32_t value = pixel & mask;
    value = shift < 0 ? value << -shift : value >> shift;
    value >>= 8 - bits;
    return std::uint8_t((value * kMultiplier[bits]) >> kShift[bits]);
}

void unpackMasked(const BmpRowLayout& layout, const std::uint8_t* stored, std::uint8_t* pixels,
                  bool opaque) {
    const std::size_t storedBytes = layout.bitsPerPixel / 8;
    for (int x = 0; x < layout.width; ++x, stored += storedBytes) {
        std::uint32_t value = stored[0] | std::uint32_t(stored[1]) << 8;
        if (storedBytes == 4) {
            value |= std::uint32_t(stored[2]) << 16 | std::uint32_t(stored[3]) << 24;
        }
        *pixels++ = maskedValue(value, layout.masks[kRed]);
        *pixels++ = maskedValue(value, layout.masks[kGreen]);
        *pixels++ = maskedValue(value, layout.masks[kBlue]);
        if (layout.alpha) {
            *pixels++ = opaque ? 0xff : maskedValue(value, layout.masks[kAlpha]);
        }
    }
}

void unpackIndexed(const BmpRowLayout& layout, const std::uint8_t* stored, std::uint8_t* pixels) {
    const std::uint32_t bits = layout.bitsPerPixel;
    const std::uint32_t perByte = 8 / bits;
    const std::uint32_t indexMask = (1U << bits) - 1;
    for (std::uint32_t x = 0; x < std::uint32_t(layout.width); ++x, pixels += 3) {
        // The first pixel of a byte lies in its highest bits.
        const std::uint32_t shift = (perByte - 1 - x % perByte) * bits;
        const auto& colour = layout.palette[(stored[x / perByte] >> shift) & indexMask];
        std::copy(colour.begin(), colour.end(), pixels);
    }
}

}  // namespace

std::optional<BmpHeader> checkedBmpHeader(Bytes head, std::uint64_t fileSize, std::string& error) {
    std::optional<BmpHeader> header = readHeader(head, error);
    if (!header || !checkImageSize(header->width, rowCount(*header), error)) {
        return std::nullopt;
    }
    if (fileSize > std::uint64_t(std::numeric_limits<int>::max())) {
        error = "the file is too large";
        return std::nullopt;
    }
    return header;
}

bool bmpColourTableMissing(const BmpHeader& header) {
    // The oldest header's palette needs room for one entry of three bytes.
    const std::uint64_t firstEntry = header.infoSize == kCoreHeaderSize ? 3 : 0;
    return header.bitsPerPixel < 16 &&
           std::uint64_t(header.pixelOffset) < kBmpFileHeaderSize + header.infoSize + firstEntry;
}

bool plausibleBmpData(const BmpHeader& header, std::uint64_t fileSize, std::string& error) {
    // stb_image also reads a compression field it takes for a negative number as rows stored as
    // they are.
    bool rawRows = header.compression == kUncompressed || header.compression == kBitFields ||
                   header.compression == kAlphaBitFields || std::int32_t(header.compression) < 0;
    if (!rawRows) {
        return true;
    }
    if (std::uint64_t(header.pixelOffset) + strideOf(header) * std::uint64_t(rowCount(header)) >
        fileSize) {
        error = "the image data is truncated";
        return false;
    }
    return true;
}

namespace {

// The oldest header: palettes of 1, 4 and 8 bits with three bytes an entry, or 24 bits right
// after the headers; no compression and no masks, rows always bottom up.
std::optional<BmpRowLayout> coreRowLayout(Bytes head, const BmpHeader& header) {
    constexpr std::uint32_t kBitsPerPixel[] = {1, 4, 8, 24};
    if (std::find(std::begin(kBitsPerPixel), std::end(kBitsPerPixel), header.bitsPerPixel) ==
            std::end(kBitsPerPixel) ||
        header.planes != 1 || header.width <= 0 || header.height <= 0) {
        return std::nullopt;
    }
    BmpRowLayout layout;
    if (header.bitsPerPixel < 24) {
        if (!readCorePalette(head, header, layout)) {
            return std::nullopt;
        }
    } else if (header.pixelOffset != kBmpFileHeaderSize + kCoreHeaderSize) {
        return std::nullopt;  // stb_image wants the pixels right after the headers
    }
    layout.width = int(header.width);
    layout.height = int(header.height);
    layout.bitsPerPixel = header.bitsPerPixel;
    layout.pixelOffset = header.pixelOffset;
    layout.stride = strideOf(header);
    return layout;
}

}  // namespace

std::optional<BmpRowLayout> bmpRowLayout(Bytes head, const BmpHeader& header) {
    if (header.infoSize == kCoreHeaderSize) {
        return coreRowLayout(head, header);
    }
    constexpr std::uint32_t kInfoSizes[] = {40, 56, 108, 124};
    constexpr std::uint32_t kBitsPerPixel[] = {1, 4, 8, 16, 24, 32};
    const bool bitFields = header.compression == kBitFields;
    if (std::find(std::begin(kInfoSizes), std::end(kInfoSizes), header.infoSize) ==
            std::end(kInfoSizes) ||
        std::find(std::begin(kBitsPerPixel), std::end(kBitsPerPixel), header.bitsPerPixel) ==
            std::end(kBitsPerPixel) ||
        header.planes != 1 || (header.compression != kUncompressed && !bitFields) ||
        (bitFields && !hasMaskedPixels(header.bitsPerPixel)) || header.width <= 0 ||
        header.height == 0) {
        return std::nullopt;
    }
    BmpRowLayout layout;
    const std::optional<std::uint64_t> headersEnd = readMasks(head, header, layout.masks);
    if (!headersEnd) {
        return std::nullopt;
    }
    if (header.bitsPerPixel < 16) {
        if (!readPalette(head, header, layout)) {
            return std::nullopt;
        }
    } else if (header.pixelOffset != *headersEnd ||
               (hasMaskedPixels(header.bitsPerPixel) && !usableMasks(layout.masks))) {
        return std::nullopt;  // stb_image wants the pixels right after the headers
    }
    layout.width = int(header.width);
    layout.height = int(rowCount(header));
    layout.topDown = header.height < 0;
    layout.bitsPerPixel = header.bitsPerPixel;
    layout.pixelOffset = header.pixelOffset;
    layout.stride = strideOf(header);
    layout.alpha = hasMaskedPixels(header.bitsPerPixel) && layout.masks[kAlpha] != 0;
    layout.zeroAlphaMeansOpaque = header.bitsPerPixel == 32 && !bitFields;
    return layout;
}

void unpackBmpRow(const BmpRowLayout& layout, const std::uint8_t* stored, std::uint8_t* pixels,
                  bool opaque) {
    if (layout.bitsPerPixel < 16) {
        unpackIndexed(layout, stored, pixels);
    } else if (layout.bitsPerPixel == 24) {
        for (int x = 0; x < layout.width; ++x, stored += 3, pixels += 3) {
            pixels[0] = stored[2];
            pixels[1] = stored[1];
            pixels[2] = stored[0];
        }
    } else {
        unpackMasked(layout, stored, pixels, opaque);
    }
}

}  // namespace platform::sim::media
