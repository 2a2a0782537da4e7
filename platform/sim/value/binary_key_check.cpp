#include "platform/sim/value/binary_key_check.h"

#include <cstring>
#include <optional>
#include <vector>

namespace platform::sim {
namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kTrailerSize = 32;

enum Marker : std::uint8_t { kInteger = 0x1, kAscii = 0x5, kUtf16 = 0x6, kUtf8 = 0x7, kDict = 0xD };

class BinaryLayout {
  public:
    BinaryLayout(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    bool readTrailer();
    std::optional<std::uint64_t> objectOffset(std::uint64_t index) const;
    std::uint64_t objectCount() const { return objectCount_; }
    std::uint8_t typeAt(std::uint64_t offset) const { return bytes_[offset] >> 4; }
    // Whether count object references starting at position lie inside the file.
    bool referencesFit(std::uint64_t position, std::uint64_t count) const {
        return position <= size_ && count <= (size_ - position) / refWidth_;
    }
    std::optional<std::uint64_t> referenceAt(std::uint64_t position, std::uint64_t i) const {
        return bigEndian(position + i * refWidth_, refWidth_);
    }
    // Where an object's payload starts and how many units it has (the count of a string,
    // array or dictionary); nullopt when it runs out of the file.
    std::optional<std::uint64_t> payload(std::uint64_t offset, std::uint64_t& count) const;
    bool keyHasNul(std::uint64_t offset, bool& readable) const;

  private:
    std::optional<std::uint64_t> bigEndian(std::uint64_t offset, std::uint64_t width) const;

    const std::uint8_t* bytes_;
    std::size_t size_;
    std::uint64_t offsetWidth_ = 0;
    std::uint64_t refWidth_ = 0;
    std::uint64_t objectCount_ = 0;
    std::uint64_t offsetTable_ = 0;
};

std::optional<std::uint64_t> BinaryLayout::bigEndian(std::uint64_t offset,
                                                     std::uint64_t width) const {
    if (width == 0 || width > 8 || offset > size_ || width > size_ - offset) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (std::uint64_t i = 0; i < width; ++i) {
        value = (value << 8) | bytes_[offset + i];
    }
    return value;
}

bool BinaryLayout::readTrailer() {
    if (size_ < kHeaderSize + kTrailerSize) {
        return false;
    }
    const std::uint64_t trailer = size_ - kTrailerSize;
    offsetWidth_ = bytes_[trailer + 6];
    refWidth_ = bytes_[trailer + 7];
    objectCount_ = bigEndian(trailer + 8, 8).value_or(0);
    offsetTable_ = bigEndian(trailer + 24, 8).value_or(0);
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
    auto offset = bigEndian(offsetTable_ + index * offsetWidth_, offsetWidth_);
    if (!offset || *offset >= size_) {
        return std::nullopt;
    }
    return offset;
}

std::optional<std::uint64_t> BinaryLayout::payload(std::uint64_t offset,
                                                   std::uint64_t& count) const {
    count = bytes_[offset] & 0x0F;
    if (count != 0x0F) {
        return offset + 1;
    }
    // A longer count follows as an integer object: marker 0x1N, then 2^N bytes.
    if (offset + 1 >= size_ || (bytes_[offset + 1] >> 4) != kInteger) {
        return std::nullopt;
    }
    const std::uint64_t width = std::uint64_t{1} << (bytes_[offset + 1] & 0x0F);
    auto extended = bigEndian(offset + 2, width);
    if (!extended) {
        return std::nullopt;
    }
    count = *extended;
    return offset + 2 + width;
}

bool BinaryLayout::keyHasNul(std::uint64_t offset, bool& readable) const {
    const std::uint8_t type = typeAt(offset);
    if (type != kAscii && type != kUtf8 && type != kUtf16) {
        return false;  // not text: the library refuses such a key by itself
    }
    std::uint64_t count = 0;
    const auto start = payload(offset, count);
    const std::uint64_t unit = type == kUtf16 ? 2 : 1;
    if (!start || *start > size_ || count > (size_ - *start) / unit) {
        readable = false;
        return false;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* at = bytes_ + *start + i * unit;
        if (at[0] == 0 && (unit == 1 || at[1] == 0)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool binaryKeysAreReadable(const std::uint8_t* bytes, std::size_t size, std::string& failure) {
    if (size < kHeaderSize || std::memcmp(bytes, "bplist00", kHeaderSize) != 0) {
        return true;
    }
    BinaryLayout layout(bytes, size);
    if (!layout.readTrailer()) {
        failure = "binary trailer out of bounds";
        return false;
    }
    // Each string object is checked once, however many dictionaries use it as a key.
    std::vector<bool> checked(layout.objectCount(), false);
    for (std::uint64_t index = 0; index < layout.objectCount(); ++index) {
        const auto offset = layout.objectOffset(index);
        if (!offset) {
            failure = "binary object offset out of bounds";
            return false;
        }
        if (layout.typeAt(*offset) != kDict) {
            continue;
        }
        std::uint64_t count = 0;
        const auto keys = layout.payload(*offset, count);
        if (!keys || !layout.referencesFit(*keys, count)) {
            failure = "binary dictionary out of bounds";
            return false;
        }
        for (std::uint64_t i = 0; i < count; ++i) {
            const auto ref = layout.referenceAt(*keys, i);
            const auto keyOffset = ref ? layout.objectOffset(*ref) : std::nullopt;
            if (!keyOffset) {
                failure = "binary dictionary key out of bounds";
                return false;
            }
            if (checked[*ref]) {
                continue;
            }
            checked[*ref] = true;
            bool readable = true;
            const bool nul = layout.keyHasNul(*keyOffset, readable);
            if (!readable) {
                failure = "binary dictionary key out of bounds";
                return false;
            }
            if (nul) {
                failure = "a dictionary key holds a NUL character";
                return false;
            }
        }
    }
    return true;
}

}  // namespace platform::sim
