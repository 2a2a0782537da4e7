#pragma once

// The icon file container: "icns", the file's length, then entries of a four-letter type, the
// entry's length (its 8-byte header included) and its data, all lengths big-endian. A "TOC "
// entry first lists the types and lengths of the others.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/image.h"

namespace platform::sim::iconutil {

using IconType = std::array<char, 4>;

struct IcnsEntry {
    IconType type{};
    std::vector<std::uint8_t> data;
};

std::vector<std::uint8_t> writeIcns(const std::vector<IcnsEntry>& entries);

// The small icons' form: "ARGB", then the alpha, red, green and blue planes one after the
// other, each run-length compressed.
std::vector<std::uint8_t> argbIconData(const Bitmap& image);

// The icon format's run-length scheme: a byte below 0x80 is followed by that many plus one
// literal bytes; a byte of 0x80 or more repeats the next byte (value - 0x80 + 3) times.
void compressChannel(const std::vector<std::uint8_t>& channel, std::vector<std::uint8_t>& out);

}  // namespace platform::sim::iconutil
