#pragma once

// The tables of a binary property list ("bplist00"), read with every offset checked against the
// size of the input, for checks that must run before the library builds anything from it.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform::sim {

// The high nibble of an object's marker byte.
enum BinaryMarker : std::uint8_t {
    kBinaryInteger = 0x1,
    kBinaryData = 0x4,
    kBinaryAscii = 0x5,
    kBinaryUtf16 = 0x6,
    kBinaryUtf8 = 0x7,
    kBinaryArray = 0xA,
    kBinarySet = 0xC,
    kBinaryDict = 0xD,
};

bool isBinaryPropertyList(const std::uint8_t* bytes, std::size_t size);

class BinaryLayout {
  public:
    BinaryLayout(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    // Reads the trailer; false when its tables do not fit in the input.
    bool readTrailer();
    std::uint64_t objectCount() const { return objectCount_; }
    std::uint64_t topObject() const { return topObject_; }
    // Where the object with that index starts; nullopt when outside the input.
    std::optional<std::uint64_t> objectOffset(std::uint64_t index) const;
    std::uint8_t typeAt(std::uint64_t offset) const { return bytes_[offset] >> 4; }
    // Where an object's payload starts and how many units it has (the count of a string,
    // array or dictionary); nullopt when it runs out of the input.
    std::optional<std::uint64_t> payload(std::uint64_t offset, std::uint64_t& count) const;
    // How many object references the input has room for: a tree that shares no container
    // holds no more objects than this, plus its top object.
    std::uint64_t referenceRoom() const { return size_ / refWidth_; }
    // Bytes the library copies out of the object at offset each time it is referenced: the
    // payload of a text or data object (UTF-16 text grows by half as UTF-8), 0 for the rest
    // and for a payload that runs out of the input.
    std::uint64_t copiedBytes(std::uint64_t offset) const;
    // Whether count object references starting at position lie inside the input.
    bool referencesFit(std::uint64_t position, std::uint64_t count) const {
        return position <= size_ && count <= (size_ - position) / refWidth_;
    }
    std::optional<std::uint64_t> referenceAt(std::uint64_t position, std::uint64_t i) const {
        return bigEndian(position + i * refWidth_, refWidth_);
    }
    // For text objects: whether the text holds a NUL character. readable turns false when the
    // text runs out of the input; objects that are not text hold none.
    bool textHasNul(std::uint64_t offset, bool& readable) const;

  private:
    std::optional<std::uint64_t> bigEndian(std::uint64_t offset, std::uint64_t width) const;

    const std::uint8_t* bytes_;
    std::size_t size_;
    std::uint64_t offsetWidth_ = 0;
    std::uint64_t refWidth_ = 0;
    std::uint64_t objectCount_ = 0;
    std::uint64_t topObject_ = 0;
    std::uint64_t offsetTable_ = 0;
};

}  // namespace platform::sim
