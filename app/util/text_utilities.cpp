/*
 * Measures text in the system font and scans UTF-8 text for ideographs between the two bounds; the
 * scan decodes one code point at a time and moves past bytes that start no well-formed sequence.
 */
#include "app/util/text_utilities.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/ui/text_style.h"

namespace menuvia {
namespace {

constexpr char32_t kFirstIdeograph = 0x4E00;
constexpr char32_t kLastIdeograph = 0x9FA5;

// The code point starting at index (advancing it past the sequence); nothing for a byte that
// starts no well-formed sequence, which is then skipped on its own.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& index) {
    // The lead byte is consumed before anything is checked, so a malformed sequence advances index
    // by exactly one byte and the caller's loop always makes progress.
    const auto lead = static_cast<std::uint8_t>(text[index++]);
    std::size_t continuation = 0;
    char32_t codePoint = 0;
    if (lead < 0x80) {
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        continuation = 1;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        continuation = 2;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        continuation = 3;
        codePoint = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of the text counts as malformed.
    if (index + continuation > text.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < continuation; ++i) {
        const auto byte = static_cast<std::uint8_t>(text[index + i]);
        if ((byte & 0xC0) != 0x80) {
            return std::nullopt;
        }
        // Six payload bits per continuation byte: E4 B8 AD gives 4, then 0x138, then 0x4E2D, which
        // lies inside the range the caller tests.
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    index += continuation;
    return codePoint;
}

}  // namespace

platform::Size sizeOfStringInSystemFont(std::string_view text, int pointSize) {
    const auto font = platform::ui::Font::system(pointSize);
    return platform::ui::measureText(text.empty() ? std::string_view(" ") : text, font, 0);
}

bool containsChineseCharacters(std::string_view text) {
    std::size_t index = 0;
    while (index < text.size()) {
        const auto codePoint = nextCodePoint(text, index);
        if (codePoint && *codePoint >= kFirstIdeograph && *codePoint <= kLastIdeograph) {
            return true;
        }
    }
    return false;
}

}  // namespace menuvia
