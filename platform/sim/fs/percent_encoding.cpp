/*
 * Percent-encodes and decodes text byte by byte, using ASCII character classes fixed here rather
 * than taken from the locale; escapes are written with upper-case hex digits. encodePath escapes
 * every byte outside its allowed set, '%' included. encodeDisallowed leaves existing well-formed
 * escapes alone, so running it on already encoded text changes nothing.
 */
#include "platform/sim/fs/percent_encoding.h"
#include "platform/sim/core/hex_digit.h"

namespace platform::sim::fs {
namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// ASCII only, whatever the locale says about other bytes.
bool isUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

bool isSubDelimiter(unsigned char c) {
    return std::string_view("!$&'()*+,;=").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isGeneralDelimiter(unsigned char c) {
    return std::string_view(":/?#[]@").find(static_cast<char>(c)) != std::string_view::npos;
}

bool startsEscape(std::string_view text, std::size_t at) {
    // Two characters must follow the '%' (at+2 inside the text), so a "%4" at the end is no escape
    // and is kept as it is.
    return at + 2 < text.size() && text[at] == '%' && sim::hexDigitValue(text[at + 1]) >= 0 &&
           sim::hexDigitValue(text[at + 2]) >= 0;
}

void appendEscaped(std::string& out, unsigned char c) {
    out += '%';
    // The high and low nibbles pick the two digits: byte 0x7C gives "%7C".
    out += kHexDigits[c >> 4];
    out += kHexDigits[c & 0x0F];
}

}  // namespace

std::string encodePath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (const char raw : path) {
        const auto c = static_cast<unsigned char>(raw);
        if (isUnreserved(c) || isSubDelimiter(c) || c == ':' || c == '@' || c == '/') {
            out += raw;
        } else {
            appendEscaped(out, c);
        }
    }
    return out;
}

std::string encodeDisallowed(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '%' ? startsEscape(text, i)
                     : isUnreserved(c) || isSubDelimiter(c) || isGeneralDelimiter(c)) {
            out += text[i];
        } else {
            appendEscaped(out, c);
        }
    }
    return out;
}

std::string decodePercent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (startsEscape(text, i)) {
            // "%41" becomes 'A' (4*16+1 = 65). Adding 2 here, plus the loop's own increment, steps
            // past all three characters.
            out += static_cast<char>(sim::hexDigitValue(text[i + 1]) * 16 +
                                     sim::hexDigitValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace platform::sim::fs
