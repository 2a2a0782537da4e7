#include "menu/finder_answer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace menuvia {
namespace {

// The length of the sequence a lead byte starts, 0 for a byte that cannot start one.
std::size_t sequenceLength(std::uint8_t lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// The allowed range of the byte after a lead byte; it excludes overlong forms, surrogates and
// code points past U+10FFFF.
bool secondByteFits(std::uint8_t lead, std::uint8_t second) {
    switch (lead) {
        case 0xE0:
            return second >= 0xA0 && second <= 0xBF;
        case 0xED:
            return second >= 0x80 && second <= 0x9F;
        case 0xF0:
            return second >= 0x90 && second <= 0xBF;
        case 0xF4:
            return second >= 0x80 && second <= 0x8F;
        default:
            return second >= 0x80 && second <= 0xBF;
    }
}

bool isContinuation(std::uint8_t byte) {
    return byte >= 0x80 && byte <= 0xBF;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        const std::size_t length = sequenceLength(lead);
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        if (length > 1 && !secondByteFits(lead, static_cast<std::uint8_t>(text[i + 1]))) {
            return false;
        }
        for (std::size_t k = 2; k < length; ++k) {
            if (!isContinuation(static_cast<std::uint8_t>(text[i + k]))) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

std::vector<std::string> absolutePathLines(std::string_view text) {
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const auto line = text.substr(start, end - start);
        if (!line.empty() && line.front() == '/' && line.find('\0') == std::string_view::npos) {
            paths.emplace_back(line);
        }
        start = end + 1;
    }
    return paths;
}

}  // namespace menuvia
