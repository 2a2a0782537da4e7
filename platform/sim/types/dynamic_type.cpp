/*
 * Maps a lower-case extension to a dynamic identifier and back. The identifier is kPrefix followed
 * by the extension's bytes, written five bits per letter of kAlphabet. Decoding reverses this and
 * accepts only names that the encoder itself would produce.
 */
#include "platform/sim/types/dynamic_type.h"

#include <cstdint>

namespace platform::sim {
namespace {

constexpr std::string_view kPrefix = "dyn.e";
constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz234567";

}  // namespace

// Five bits are taken from the top of buffer as soon as five are held. For "a" (01100001) that
// gives 01100, which is 'm'; the three bits left, padded with zeros to 00100, give 'e', so the
// result is "dyn.eme".
std::string dynamicIdentifierForExtension(std::string_view lowerCaseExtension) {
    std::string name(kPrefix);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const char c : lowerCaseExtension) {
        buffer = (buffer << 8) | static_cast<unsigned char>(c);
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            name += kAlphabet[(buffer >> bits) & 0x1F];
        }
    }
    if (bits > 0) {
        name += kAlphabet[(buffer << (5 - bits)) & 0x1F];
    }
    return name;
}

// Letters outside kAlphabet, including upper case, fail. The final re-encoding also rejects names
// with surplus letters, such as "dyn.emea", which decodes to "a" but is not how "a" is written.
std::optional<std::string> extensionOfDynamicIdentifier(std::string_view identifier) {
    if (!identifier.starts_with(kPrefix) || identifier.size() == kPrefix.size()) {
        return std::nullopt;
    }
    std::string extension;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const char c : identifier.substr(kPrefix.size())) {
        const auto digit = kAlphabet.find(c);
        if (digit == std::string_view::npos) {
            return std::nullopt;
        }
        buffer = (buffer << 5) | static_cast<std::uint32_t>(digit);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            extension += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    // What is left over is padding; a well-formed name leaves only zero bits.
    if ((buffer & ((1u << bits) - 1)) != 0) {
        return std::nullopt;
    }
    // Only the encoding of the extension counts as its name.
    if (dynamicIdentifierForExtension(extension) != identifier) {
        return std::nullopt;
    }
    return extension;
}

}  // namespace platform::sim
