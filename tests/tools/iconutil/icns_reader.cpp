/*
 * Parses the container as an 8-byte header followed by elements. The header is 'icns' plus a
 * big-endian total length that must equal the file size. Each element is a 4-byte type, then a
 * big-endian length that counts its own 8-byte header, then its data. decodeArgb undoes the
 * run-length coding of an ARGB element into four planes, then interleaves the planes into
 * per-pixel ARGB.
 */
#include "tests/tools/iconutil/icns_reader.h"

namespace menuvia::testing {
namespace {

std::uint32_t bigEndian(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
           std::uint32_t(bytes[at + 2]) << 8 | std::uint32_t(bytes[at + 3]);
}

}  // namespace

std::optional<std::vector<IcnsElement>> readIcns(const std::vector<std::uint8_t>& file) {
    if (file.size() < 8 || std::string(file.begin(), file.begin() + 4) != "icns" ||
        bigEndian(file, 4) != file.size()) {
        return std::nullopt;
    }
    std::vector<IcnsElement> elements;
    std::size_t at = 8;
    while (at < file.size()) {
        if (file.size() - at < 8) {
            return std::nullopt;
        }
        std::uint32_t length = bigEndian(file, at + 4);
        // A length below 8 would leave at unmoved or behind its own header, and one beyond the
        // remainder would read past the end.
        if (length < 8 || length > file.size() - at) {
            return std::nullopt;
        }
        elements.push_back(
            {std::string(file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at + 4)),
             std::vector<std::uint8_t>(file.begin() + std::ptrdiff_t(at + 8),
                                       file.begin() + std::ptrdiff_t(at + length))});
        at += length;
    }
    return elements;
}

std::optional<std::vector<std::uint8_t>> decodeArgb(const std::vector<std::uint8_t>& data,
                                                    std::size_t pixels) {
    if (data.size() < 4 || std::string(data.begin(), data.begin() + 4) != "ARGB") {
        return std::nullopt;
    }
    std::vector<std::uint8_t> planes;  // A plane, then R, G and B
    std::size_t at = 4;
    // Decoding stops once all four planes are full; any leftover bytes then fail the check below.
    while (planes.size() < 4 * pixels && at < data.size()) {
        std::uint8_t control = data[at++];
        // Example: control 0x02 copies the next 3 bytes literally; control 0x85 repeats the next
        // byte 8 times (0x85 - 0x80 + 3).
        if (control < 0x80) {
            std::size_t count = control + 1u;
            if (data.size() - at < count) {
                return std::nullopt;
            }
            planes.insert(planes.end(), data.begin() + std::ptrdiff_t(at),
                          data.begin() + std::ptrdiff_t(at + count));
            at += count;
        } else {
            if (at >= data.size()) {
                return std::nullopt;
            }
            planes.insert(planes.end(), std::size_t(control) - 0x80 + 3, data[at++]);
        }
    }
    if (planes.size() != 4 * pixels || at != data.size()) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> argb(4 * pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        for (std::size_t c = 0; c < 4; ++c) {
            // Plane c occupies planes[c*pixels, (c+1)*pixels); for a 16x16 icon, the red byte of
            // pixel 0 sits at index 256.
            argb[4 * i + c] = planes[c * pixels + i];
        }
    }
    return argb;
}

}  // namespace menuvia::testing
