/*
 * Reads the layout of a binary property list, checking every offset against the size of the input.
 * readTrailer must run first: it sets the widths, the object count, the top object and the offset
 * table position. objectOffset, payload, referenceAt and the text checks all rely on these values.
 * Each reader returns nullopt or a flag instead of reading past the end.
 */
#include "platform/sim/value/binary_layout.h"

#include <cstring>

namespace platform::sim {
namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kTrailerSize = 32;

}  // namespace

bool isBinaryPropertyList(const std::uint8_t* bytes, std::size_t size) {
    // Only the eight-byte magic "bplist00" counts, and input shorter than eight bytes is never
    // binary.
    return size >= kHeaderSize && std::memcmp(bytes, "bplist00", kHeaderSize) == 0;
}

std::optional<std::uint64_t> BinaryLayout::bigEndian(std::uint64_t offset,
                                                     std::uint64_t width) const {
    // offset is compared with size_ before size_ - offset is taken, so the subtraction cannot
    // wrap; a width over 8 would not fit a 64-bit value.
    if (width == 0 || width > 8 || offset > size_ || width > size_ - offset) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (std::uint64_t i = 0; i < width; ++i) {
        // Big-endian: the bytes 0x01 0x02 with width 2 give 0x0102, that is 258.
        value = (value << 8) | bytes_[offset + i];
    }
    return value;
}

bool BinaryLayout::readTrailer() {
    // The input needs at least the 8-byte header and the 32-byte trailer, so the fixed trailer
    // reads below always fit.
    if (size_ < kHeaderSize + kTrailerSize) {
        return false;
    }
    const std::uint64_t trailer = size_ - kTrailerSize;
    // Trailer bytes 6 and 7 give the widths of an offset-table entry and of an object reference.
    // Bytes 8, 16 and 24 start the 8-byte object count, the top object index and the offset table
    // position.
    offsetWidth_ = bytes_[trailer + 6];
    refWidth_ = bytes_[trailer + 7];
    objectCount_ = bigEndian(trailer + 8, 8).value_or(0);
    topObject_ = bigEndian(trailer + 16, 8).value_or(0);
    offsetTable_ = bigEndian(trailer + 24, 8).value_or(0);
    // Widths must be 1 to 8 bytes. The count check that follows divides instead of multiplying, so
    // it cannot overflow: with the trailer at 68, the table at 60 and 2-byte entries, at most 4
    // objects fit.
    if (offsetWidth_ == 0 || offsetWidth_ > 8 || refWidth_ == 0 || refWidth_ > 8) {
        return false;
    }
    // The offset table has to fit between the header and the trailer.
    return offsetTable_ >= kHeaderSize && offsetTable_ <= trailer &&
           objectCount_ <= (trailer - offsetTable_) / offsetWidth_;
}

std::optional<std::uint64_t> BinaryLayout::objectOffset(std::uint64_t index) const {
    if (index >= objectCount_) {
        return std::nullopt;
    }
    // index * offsetWidth_ stays inside the table that readTrailer proved fits, so it cannot
    // overflow.
    auto offset = bigEndian(offsetTable_ + index * offsetWidth_, offsetWidth_);
    // A returned offset is always below size_, so typeAt and payload can read the marker byte
    // there.
    if (!offset || *offset >= size_) {
        return std::nullopt;
    }
    return offset;
}

std::optional<std::uint64_t> BinaryLayout::payload(std::uint64_t offset,
                                                   std::uint64_t& count) const {
    // The marker's low nibble holds counts up to 14; 0xF means the real count follows as an
    // integer object.
    count = bytes_[offset] & 0x0F;
    if (count != 0x0F) {
        return offset + 1;
    }
    // A longer count follows as an integer object: marker 0x1N, then 2^N bytes.
    if (offset + 1 >= size_ || (bytes_[offset + 1] >> 4) != kBinaryInteger) {
        return std::nullopt;
    }
    // Marker 0x11 gives width 2, so 0x5F 0x11 0x00 0x20 means 32 units, with the payload starting
    // four bytes after offset.
    const std::uint64_t width = std::uint64_t{1} << (bytes_[offset + 1] & 0x0F);
    auto extended = bigEndian(offset + 2, width);
    if (!extended) {
        return std::nullopt;
    }
    count = *extended;
    return offset + 2 + width;
}

std::uint64_t BinaryLayout::copiedBytes(std::uint64_t offset) const {
    const std::uint8_t type = typeAt(offset);
    if (type != kBinaryData && type != kBinaryAscii && type != kBinaryUtf8 &&
        type != kBinaryUtf16) {
        return 0;
    }
    std::uint64_t count = 0;
    const auto start = payload(offset, count);
    // A UTF-16 unit is two bytes, so count is bounded by the bytes left, divided by two.
    const std::uint64_t unit = type == kBinaryUtf16 ? 2 : 1;
    if (!start || *start > size_ || count > (size_ - *start) / unit) {
        return 0;
    }
    // A UTF-16 unit becomes at most three bytes of UTF-8.
    return type == kBinaryUtf16 ? count * 3 : count;
}

bool BinaryLayout::textHasNul(std::uint64_t offset, bool& readable) const {
    const std::uint8_t type = typeAt(offset);
    if (type != kBinaryAscii && type != kBinaryUtf8 && type != kBinaryUtf16) {
        return false;
    }
    std::uint64_t count = 0;
    const auto start = payload(offset, count);
    const std::uint64_t unit = type == kBinaryUtf16 ? 2 : 1;
    if (!start || *start > size_ || count > (size_ - *start) / unit) {
        readable = false;
        return false;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* at = bytes_ + *start + i * unit;
        // A UTF-16 NUL is a unit whose two bytes are both zero; other texts need only one zero
        // byte.
        if (at[0] == 0 && (unit == 1 || at[1] == 0)) {
            return true;
        }
    }
    return false;
}

}  // namespace platform::sim
