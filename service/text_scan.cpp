#include "service/text_scan.h"

#include <cstdint>
#include <optional>

#include "platform/text.h"

namespace menuvia::service {
namespace {

constexpr char32_t kFirstChinese = 0x4E01;
constexpr char32_t kLastChinese = 0x9FFE;

std::uint8_t byteAt(std::string_view text, std::size_t index) {
    return static_cast<std::uint8_t>(text[index]);
}

// The code point that starts at index and its length in bytes; nothing for a malformed one.
struct Decoded {
    char32_t codePoint;
    std::size_t length;
};

std::optional<Decoded> decodeAt(std::string_view text, std::size_t index) {
    const std::uint8_t lead = byteAt(text, index);
    if (lead < 0x80) {
        return Decoded{lead, 1};
    }
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07, smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (index + length > text.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const std::uint8_t next = byteAt(text, index + i);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < smallest || surrogate || codePoint > 0x10FFFF) {
        return std::nullopt;
    }
    return Decoded{codePoint, length};
}

}  // namespace

bool isValidUTF8(std::string_view text) {
    return platform::isValidUtf8(text);
}

bool AllIsEnglish(std::string_view text) {
    // The Chinese block lies in the Basic Multilingual Plane, where a code point is one UTF-16
    // unit, so walking code points sees the same units.
    for (std::size_t index = 0; index < text.size();) {
        const auto decoded = decodeAt(text, index);
        if (!decoded) {
            ++index;
            continue;
        }
        if (decoded->codePoint >= kFirstChinese && decoded->codePoint <= kLastChinese) {
            return false;
        }
        index += decoded->length;
    }
    return true;
}

}  // namespace menuvia::service
