/*
 * Maps each digest algorithm to its name and byte length through one table, and renders digest
 * bytes as hexadecimal text.
 */
#include <array>

#include "platform/digest.h"

namespace platform {
namespace {

struct AlgorithmFacts {
    DigestAlgorithm algorithm;
    std::string_view name;
    std::size_t length;
};

constexpr std::array<AlgorithmFacts, 4> kAlgorithms{{
    {DigestAlgorithm::MD5, "MD5", 16},
    {DigestAlgorithm::SHA1, "SHA1", 20},
    {DigestAlgorithm::SHA256, "SHA256", 32},
    {DigestAlgorithm::SHA512, "SHA512", 64},
}};

// Indexes the table by the enum's value, so rows must stay in the enum's order; an index past the
// end makes at() throw std::out_of_range.
const AlgorithmFacts& factsOf(DigestAlgorithm algorithm) {
    return kAlgorithms.at(static_cast<std::size_t>(algorithm));
}

}  // namespace

std::optional<DigestAlgorithm> digestAlgorithmNamed(std::string_view name) {
    for (const auto& facts : kAlgorithms) {
        if (facts.name == name) {
            return facts.algorithm;
        }
    }
    return std::nullopt;
}

std::string_view digestAlgorithmName(DigestAlgorithm algorithm) {
    return factsOf(algorithm).name;
}

std::size_t digestLength(DigestAlgorithm algorithm) {
    return factsOf(algorithm).length;
}

// Each byte gives two digits, high nibble first: 0xA7 becomes "a7" for HexCase::Lower and "A7" for
// any other case.
std::string hexString(std::span<const std::uint8_t> bytes, HexCase letterCase) {
    const char* digits = letterCase == HexCase::Lower ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0F]);
    }
    return text;
}

}  // namespace platform
