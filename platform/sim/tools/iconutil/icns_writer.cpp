/*
 * Builds the bytes of an icon file. compressChannel run-length encodes one byte plane,
 * argbIconData splits a bitmap into four planes and compresses each one, and writeIcns wraps
 * finished entries in the container behind a table of contents. writeIcns works out the whole
 * length first so it can write that length at the start, and putType and putLength append raw
 * header bytes to a growing vector.
 */
#include "platform/sim/tools/iconutil/icns_writer.h"

#include <algorithm>

namespace platform::sim::iconutil {
namespace {

// A four-byte type followed by a four-byte big-endian length.
constexpr std::size_t kHeaderSize = 8;
// 130 is the longest run one control byte can state: 0xFF - 0x80 + 3.
constexpr std::size_t kLongestRun = 130;
// A control byte of 0x7F means 127 + 1 = 128 literal bytes.
constexpr std::size_t kLongestLiteral = 128;
constexpr IconType kTableOfContents = {'T', 'O', 'C', ' '};

void putType(std::vector<std::uint8_t>& out, const IconType& type) {
    out.insert(out.end(), type.begin(), type.end());
}

void putLength(std::vector<std::uint8_t>& out, std::size_t length) {
    // The low 32 bits are written most significant byte first, so 300 becomes 00 00 01 2C.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(length >> shift));
    }
}

// Counts equal bytes starting at start: at least 1 and at most kLongestRun, stopping at the end of
// the channel.
std::size_t runAt(const std::vector<std::uint8_t>& channel, std::size_t start) {
    std::size_t run = 1;
    while (start + run < channel.size() && run < kLongestRun &&
           channel[start + run] == channel[start]) {
        ++run;
    }
    return run;
}

}  // namespace

void compressChannel(const std::vector<std::uint8_t>& channel, std::vector<std::uint8_t>& out) {
    std::size_t position = 0;
    while (position < channel.size()) {
        std::size_t run = runAt(channel, position);
        // Only runs of 3 or more can use the repeat form. For example, seven 0x00 bytes become
        // 0x84 0x00.
        if (run >= 3) {
            out.push_back(static_cast<std::uint8_t>(0x80 + run - 3));
            out.push_back(channel[position]);
            position += run;
            continue;
        }
        std::size_t start = position;
        // The do-while always takes the current byte, then extends the literal until a run of 3
        // begins, the channel ends, or 128 bytes are taken. For example, 1 2 5 5 5 gives 0x01 1 2,
        // then 0x80 5.
        do {
            ++position;
        } while (position < channel.size() && position - start < kLongestLiteral &&
                 runAt(channel, position) < 3);
        out.push_back(static_cast<std::uint8_t>(position - start - 1));
        out.insert(out.end(), channel.begin() + std::ptrdiff_t(start),
                   channel.begin() + std::ptrdiff_t(position));
    }
}

std::vector<std::uint8_t> argbIconData(const Bitmap& image) {
    // With alpha first, component 0 of each pixel is alpha, then red, green and blue, which gives
    // the plane order the format expects.
    Bitmap argb = convertBitmap(image, AlphaInfo::First);
    std::size_t pixels = std::size_t(argb.width) * std::size_t(argb.height);
    std::vector<std::uint8_t> out = {'A', 'R', 'G', 'B'};
    std::vector<std::uint8_t> channel(pixels);
    for (int component = 0; component < 4; ++component) {
        for (int y = 0; y < argb.height; ++y) {
            for (int x = 0; x < argb.width; ++x) {
                channel[std::size_t(y) * std::size_t(argb.width) + std::size_t(x)] =
                    argb.row(y)[x * 4 + component];
            }
        }
        // The four planes follow the "ARGB" tag back to back with no separator, and the channel
        // buffer is reused for each plane.
        compressChannel(channel, out);
    }
    return out;
}

std::vector<std::uint8_t> writeIcns(const std::vector<IcnsEntry>& entries) {
    std::vector<std::uint8_t> table;
    for (const IcnsEntry& entry : entries) {
        putType(table, entry.type);
        putLength(table, kHeaderSize + entry.data.size());
    }
    // One entry of 100 data bytes makes an 8-byte table, so the total is 8 + 8 + 8 + 108 = 132.
    std::size_t total = kHeaderSize + kHeaderSize + table.size();
    for (const IcnsEntry& entry : entries) {
        total += kHeaderSize + entry.data.size();
    }
    std::vector<std::uint8_t> out = {'i', 'c', 'n', 's'};
    out.reserve(total);
    putLength(out, total);
    putType(out, kTableOfContents);
    putLength(out, kHeaderSize + table.size());
    out.insert(out.end(), table.begin(), table.end());
    for (const IcnsEntry& entry : entries) {
        putType(out, entry.type);
        putLength(out, kHeaderSize + entry.data.size());
        out.insert(out.end(), entry.data.begin(), entry.data.end());
    }
    return out;
}

}  // namespace platform::sim::iconutil
