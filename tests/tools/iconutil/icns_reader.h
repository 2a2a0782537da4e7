#pragma once

// Reads an icon file back for the tests, written from the format's description rather than from
// the writer's code.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace menuvia::testing {

struct IcnsElement {
    std::string type;
    std::vector<std::uint8_t> data;
};

// The elements in file order, or nothing when the container's lengths do not add up.
std::optional<std::vector<IcnsElement>> readIcns(const std::vector<std::uint8_t>& file);

// The straight ARGB pixels (4 bytes each, row by row) of an "ARGB" element; nothing when the
// data is malformed or does not hold exactly `pixels` pixels.
std::optional<std::vector<std::uint8_t>> decodeArgb(const std::vector<std::uint8_t>& data,
                                                    std::size_t pixels);

}  // namespace menuvia::testing
