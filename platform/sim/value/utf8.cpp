/*
 * Checks and repairs UTF-8 one sequence at a time. sequenceLength decodes a single sequence, and
 * both isValidUtf8 and repairUtf8 walk the text by the lengths it returns.
 */
#include "platform/sim/value/utf8.h"

#include <cstdint>

#include "platform/text.h"

namespace platform::sim {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Length of the valid sequence starting at text[at], or 0 when the byte starts none.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    // lowest is the smallest code point each length may carry, so overlong forms fail: C0 80
    // decodes to 0, below 0x80, and gives 0.
    std::uint32_t lowest = 0;
    std::uint32_t code = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, lowest = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, lowest = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, lowest = 0x10000, code = lead & 0x07;
    } else {
        // Continuation bytes 80–BF and bytes F8–FF start no sequence.
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[at + i]);
        if (!isContinuation(c)) {
            return 0;
        }
        code = (code << 6) | (c & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code < lowest || code > 0x10FFFF || surrogate ? 0 : length;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequenceLength(text, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

std::string repairUtf8(std::string_view text) {
    std::string repaired;
    repaired.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequenceLength(text, at);
        if (length == 0) {
            // Only the first byte is replaced and the scan resumes at the next one. So E2 82 41
            // gives two replacements followed by A.
            repaired += kReplacement;
            ++at;
        } else {
            repaired += text.substr(at, length);
            at += length;
        }
    }
    return repaired;
}

}  // namespace platform::sim

namespace platform {

// The platform-level name just forwards to the sim implementation.
bool isValidUtf8(std::string_view text) {
    return sim::isValidUtf8(text);
}

}  // namespace platform
