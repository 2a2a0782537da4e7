/*
 * Checks that bytes form a whole icns container with at least one usable image. The 8-byte header
 * must carry the magic and a big-endian length equal to the span's size. The entries are then
 * walked one after another, each by its own length, which counts its 8-byte header. An entry that
 * overruns the bounds rejects the whole file; otherwise the result is whether any entry's payload
 * holds an image.
 */
#include "platform/sim/system/icon_file.h"

#include <algorithm>
#include <array>

#include "platform/image.h"

namespace platform::sim::system {
namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::array<std::uint8_t, 4> kMagic = {'i', 'c', 'n', 's'};
constexpr std::array<std::uint8_t, 4> kArgbForm = {'A', 'R', 'G', 'B'};

std::size_t bigEndianLength(std::span<const std::uint8_t> bytes) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // Reads exactly four bytes as a big-endian count, e.g. 00 00 01 2C gives 300; callers must
        // pass at least four bytes.
        length = (length << 8) | bytes[i];
    }
    return length;
}

bool startsWith(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, 4>& prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

bool holdsImage(std::span<const std::uint8_t> data) {
    if (startsWith(data, kArgbForm)) {
        return data.size() > kArgbForm.size();
    }
    return detectImageFormat(data) == ImageFormat::PNG && readImageProperties(data).has_value();
}

}  // namespace

bool isIconFile(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHeaderSize || !startsWith(bytes, kMagic) ||
        bigEndianLength(bytes.subspan(4)) != bytes.size()) {
        return false;
    }
    bool anImage = false;
    for (std::size_t offset = kHeaderSize; offset < bytes.size();) {
        // This check keeps the four length bytes read next in range, so a trailing fragment under
        // 8 bytes rejects the file.
        if (bytes.size() - offset < kHeaderSize) {
            return false;
        }
        const std::size_t length = bigEndianLength(bytes.subspan(offset + 4));
        // For example, an entry at offset 8 with length 20 has a 12-byte payload at offset 16, and
        // the next entry starts at 28.
        if (length < kHeaderSize || length > bytes.size() - offset) {
            return false;
        }
        anImage = anImage || holdsImage(bytes.subspan(offset + kHeaderSize, length - kHeaderSize));
        offset += length;
    }
    // A container holding only its 8-byte header has no entries, so it yields false.
    return anImage;
}

}  // namespace platform::sim::system
