/*
 * Turns text bytes into UTF-8 by their byte-order mark. UTF-16 in either byte order is decoded one
 * unit at a time, a UTF-8 mark is dropped, and bytes without a mark are returned as they are,
 * unchecked. appendCodePoint writes each value and is also used by the strings-table escape
 * reader.
 */
#include "platform/sim/bundle/text_encoding.h"

namespace platform::sim {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

std::optional<std::string> decodeUtf16(std::string_view bytes, bool bigEndian,
                                       std::string& failure) {
    // Checked first, so unitAt always has both bytes of every unit it reads.
    if (bytes.size() % 2 != 0) {
        failure = "UTF-16 text with an odd number of bytes";
        return std::nullopt;
    }
    auto unitAt = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t unit = unitAt(i);
        // i + 3 < size means a second unit follows. A high surrogate with no low one after it, and
        // a lone low one, reach appendCodePoint unpaired and become U+FFFD.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t low = unitAt(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        appendCodePoint(out, unit);
    }
    return out;
}

}  // namespace

void appendCodePoint(std::string& out, char32_t codePoint) {
    if (isSurrogate(codePoint) || codePoint > 0x10FFFF) {
        codePoint = kReplacement;
    }
    // Example: U+00E9 takes two bytes, 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

std::optional<std::string> decodeTextToUtf8(std::string_view bytes, std::string& failure) {
    if (bytes.starts_with("\xFF\xFE")) {
        return decodeUtf16(bytes.substr(2), false, failure);
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return decodeUtf16(bytes.substr(2), true, failure);
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    return std::string(bytes);
}

}  // namespace platform::sim
